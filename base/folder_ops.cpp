/*
 * Tests, creates and removes folders by path. Creation and removal ignore the result of each
 * single step: CreateFolderTree judges by a last look at the full path, while RemoveFolderTree
 * tells its caller nothing, so one who must know asks IsFolder afterwards.
 */
#include "base/folder_ops.h"

#include <windows.h>

#include <string>

#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/text.h"

namespace folder_ops {
namespace {

DWORD AttributesOf(std::string_view path) { return files::Attributes(std::string(path)); }

void RemoveTreeBelow(const std::string& folder) {
  files::FolderListing listing(folder + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    std::string child = folder + "\\" + e.name;
    // Windows refuses to delete a read-only entry, so the attribute has to come off first.
    if (e.attributes & FILE_ATTRIBUTE_READONLY) {
      files::SetAttributes(child, e.attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (e.IsFolder()) {
      // A junction takes the player somewhere else on the disk: remove the
      // link itself and leave its target alone.
      if (!e.IsLink()) RemoveTreeBelow(child);
      // Only an empty folder can be removed, hence the children first; if one of them stays, this
      // fails and the folder stays too.
      files::RemoveFolder(child);
    } else {
      files::Delete(child);
    }
  }
}

// Stops at three characters so that a drive root keeps its backslash: "C:\" is unchanged, "C:\a\"
// becomes "C:\a".
std::string WithoutTrailingSeparators(std::string_view path) {
  std::string folder(path);
  while (folder.size() > 3 && text::EndsWith(folder, "\\")) folder.pop_back();
  return folder;
}

}  // namespace

bool IsFolder(std::string_view path) {
  DWORD attributes = AttributesOf(path);
  // INVALID_FILE_ATTRIBUTES has every bit set and would pass the directory test by itself.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(std::string_view path) {
  DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolderTree(std::string_view path) {
  std::string full = WithoutTrailingSeparators(path);
  if (full.empty()) return false;
  if (IsFolder(full)) return true;
  // Walk the characters, not the bytes: a GBK trail byte can be a backslash.
  for (size_t at = 0; at < full.size(); at += text::CharLength(full, at)) {
    if (full[at] != '\\' || at == 0) continue;
    // For "D:\a\b" the prefixes are "D:", which is skipped, and "D:\a"; the full path is created
    // after the loop.
    std::string prefix = full.substr(0, at);
    if (prefix.size() == 2 && prefix[1] == ':') continue;  // drive
    if (!IsFolder(prefix)) files::CreateFolder(prefix);
  }
  files::CreateFolder(full);
  return IsFolder(full);
}

void RemoveFolderTree(std::string_view path) {
  std::string folder = WithoutTrailingSeparators(path);
  DWORD attributes = AttributesOf(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  if (attributes & FILE_ATTRIBUTE_READONLY) files::SetAttributes(folder, attributes & ~FILE_ATTRIBUTE_READONLY);
  // When the folder itself is a link, its contents are left alone and only the link goes.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveTreeBelow(folder);
  files::RemoveFolder(folder);
}

}  // namespace folder_ops
