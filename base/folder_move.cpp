/*
 * Copies, moves and compares folder trees. MoveFolder tries a rename and falls back on CopyFolder,
 * which has CopyTree and CopyOne build the tree under the temporary name before it is renamed. A
 * failure in any file travels up through the recursion to CopyFolder, the one place that clears
 * the partial tree away. SameTree stands apart and only reads: it compares two listings first and
 * file contents after.
 */
#include "base/folder_move.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <vector>

#include "base/diagnostic_log.h"
#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/folder_ops.h"
#include "base/kill_points.h"
#include "base/text.h"
#include "base/win_handles.h"

namespace folder_move {
namespace {

uint64_t SizeOf(const WIN32_FILE_ATTRIBUTE_DATA& data) {
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// One file of a tree copy: copied, flushed (Wine and a power cut both lose
// what only sits in the cache), its size checked against the source's.
bool CopyOne(const std::string& from, const std::string& to) {
  WIN32_FILE_ATTRIBUTE_DATA source = {};
  if (!files::AttributesEx(from, source) || !files::Copy(from, to)) {
    diagnostic_log::NoteError(GetLastError());
    return false;
  }
  // The copy takes the source's attributes; a read-only one could not be
  // flushed, nor removed again by a roll-back.
  files::SetAttributes(to, FILE_ATTRIBUTE_NORMAL);
  // FlushFileBuffers needs a handle with write access, although nothing is written through it.
  win::UniqueFile file(files::Open(to, GENERIC_WRITE, 0, OPEN_EXISTING, 0));
  if (!file || !FlushFileBuffers(file.get())) {
    diagnostic_log::NoteError(GetLastError());
    return false;
  }
  LARGE_INTEGER size = {};
  // The source's size was read before the copy, so a source that changed size in between is
  // refused too.
  if (!GetFileSizeEx(file.get(), &size) || static_cast<uint64_t>(size.QuadPart) != SizeOf(source)) return false;
  if (!file.Reset()) return false;
  // Only these two attributes are put back, and only after the flush: a source marked read-only
  // and archive ends up read-only alone.
  files::SetAttributes(to, source.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  kill_points::Reached("copied a file");
  return true;
}

bool CopyTree(const std::string& from, const std::string& to) {
  // CreateFolder also fails when the folder is already there, which is no obstacle; only a target
  // that is still no folder stops the copy.
  if (!files::CreateFolder(to) && !folder_ops::IsFolder(to)) return false;
  files::FolderListing listing(from + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    const std::string source = from + "\\" + e.name;
    const std::string target = to + "\\" + e.name;
    if (e.IsLink()) continue;  // a junction's target is not the player's folder to copy
    if (e.IsFolder() ? !CopyTree(source, target) : !CopyOne(source, target)) return false;
  }
  return true;
}

void ListFiles(const std::string& folder, const std::string& relative, std::map<std::string, uint64_t>& out) {
  files::FolderListing listing(folder + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    // Paths are kept relative to the root of the tree, so that trees in different places yield the
    // same keys.
    std::string child = relative.empty() ? e.name : relative + "\\" + e.name;
    if (e.IsFolder()) {
      // Links are passed over as in CopyTree, and a folder without files leaves no trace in the
      // map.
      if (!e.IsLink()) ListFiles(folder + "\\" + e.name, child, out);
      continue;
    }
    std::string key = child;
    // Steps over whole characters, so the second byte of a GBK character is never folded as if it
    // were a letter.
    for (size_t at = 0; at < key.size(); at += text::CharLength(key, at)) key[at] = text::FoldAscii(key[at]);
    out[key] = files::Size(folder + "\\" + child);
  }
}

// Reads both files in step and stops at the first difference. Two equal files of 100 KB give
// rounds of 64, 36 and 0 KB, and the round of 0 on both sides is the end. A file that cannot be
// opened or read counts as different.
bool SameBytes(const std::string& a, const std::string& b) {
  win::UniqueFile fa(files::Open(a, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  win::UniqueFile fb(files::Open(b, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  if (!fa || !fb) return false;
  std::vector<char> ba(64 * 1024), bb(64 * 1024);
  for (;;) {
    DWORD ga = 0, gb = 0;
    if (!ReadFile(fa.get(), ba.data(), static_cast<DWORD>(ba.size()), &ga, nullptr) ||
        !ReadFile(fb.get(), bb.data(), static_cast<DWORD>(bb.size()), &gb, nullptr) || ga != gb) {
      return false;
    }
    if (ga == 0) return true;
    if (std::memcmp(ba.data(), bb.data(), ga) != 0) return false;
  }
}

}  // namespace

void DiscardCopy(const std::string& to) { folder_ops::RemoveFolderTree(to + std::string(kCopyingSuffix)); }

bool CopyFolder(const std::string& from, const std::string& to) {
  const std::string temporary = to + std::string(kCopyingSuffix);
  // Cleared before the tests, so a leftover copy goes even when this call then refuses to start.
  folder_ops::RemoveFolderTree(temporary);
  if (!folder_ops::IsFolder(from) || files::Attributes(to) != INVALID_FILE_ATTRIBUTES) return false;
  if (!CopyTree(from, temporary) || !files::Move(temporary, to, 0)) {
    // The error is noted before the clean-up, whose own calls would overwrite it.
    diagnostic_log::NoteError(GetLastError());
    folder_ops::RemoveFolderTree(temporary);
    return false;
  }
  kill_points::Reached("copy renamed into place");
  return true;
}

bool MoveFolder(const std::string& from, const std::string& to) {
  if (files::Attributes(to) != INVALID_FILE_ATTRIBUTES) return false;
  // Without MOVEFILE_COPY_ALLOWED this is a pure rename or a failure. Any failure, not just a
  // change of drive, leads to the copy below.
  if (files::Move(from, to, 0)) {
    kill_points::Reached("folder renamed");
    return true;
  }
  if (!CopyFolder(from, to)) return false;
  folder_ops::RemoveFolderTree(from);
  kill_points::Reached("source removed");
  return true;
}

bool SameTree(const std::string& a, const std::string& b) {
  std::map<std::string, uint64_t> filesA, filesB;
  ListFiles(a, "", filesA);
  ListFiles(b, "", filesB);
  // A file present on one side only ends the comparison here, before any contents are read.
  if (filesA != filesB) return false;
  for (const auto& [key, size] : filesA) {
    // The folded key finds the file on either side: names compare without case.
    if (!SameBytes(a + "\\" + key, b + "\\" + key)) return false;
  }
  return true;
}

}  // namespace folder_move
