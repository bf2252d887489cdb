/*
 * Tests, creates, empties and copies files and folders through the ANSI Windows calls. Creating a
 * tree is judged by whether the folder exists at the end, while removing one reports nothing and
 * leaves behind what could not be deleted. Copies are built under a temporary name and renamed
 * into place.
 */
#include "packages/folder_ops.h"

#include <windows.h>

#include <string>

#include "core/app.h"
#include "core/text.h"

namespace folder_ops {
namespace {

DWORD AttributesOf(std::string_view path) { return GetFileAttributesA(std::string(path).c_str()); }

// Empties the folder depth first but leaves the folder itself to the caller, since Windows removes
// only empty directories.
void RemoveTreeBelow(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string child = folder + "\\" + name;
    // Windows refuses to delete a read-only entry, so the flag goes first.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
      SetFileAttributesA(child.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A junction takes the player somewhere else on the disk: remove the
      // link itself and leave its target alone.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveTreeBelow(child);
      RemoveDirectoryA(child.c_str());
    } else {
      DeleteFileA(child.c_str());
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

}  // namespace

bool IsFolder(std::string_view path) {
  DWORD attributes = AttributesOf(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
  // count as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(std::string_view path) {
  DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolderTree(std::string_view path) {
  // Trailing backslashes are dropped, but "C:\" stays whole because "C:" alone means the current
  // directory of that drive.
  std::string full(path);
  while (full.size() > 3 && text::EndsWith(full, "\\") ) full.pop_back();
  if (full.empty()) return false;
  if (IsFolder(full)) return true;
  // Walk the characters, not the bytes: a GBK trail byte can be a backslash.
  for (size_t at = 0; at < full.size(); at += text::CharLength(full, at)) {
    if (full[at] != '\\' || at == 0) continue;
    // For "C:\a\b" the prefix "C:" is passed over, "C:\a" is created here and the full path after
    // the loop.
    std::string prefix = full.substr(0, at);
    if (prefix.size() == 2 && prefix[1] == ':') continue;  // drive
    if (!IsFolder(prefix)) CreateDirectoryA(prefix.c_str(), nullptr);
  }
  CreateDirectoryA(full.c_str(), nullptr);
  return IsFolder(full);
}

void RemoveFolderTree(std::string_view path) {
  std::string folder(path);
  while (folder.size() > 3 && text::EndsWith(folder, "\\")) folder.pop_back();
  DWORD attributes = AttributesOf(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(folder.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) RemoveTreeBelow(folder);
  RemoveDirectoryA(folder.c_str());
}

std::string ScratchFolder() { return app::ProgramFolder() + "\\zip"; }

// If a file inside cannot be deleted, the folder survives with it and the creation step accepts it
// as it is.
void ResetScratchFolder() {
  std::string scratch = ScratchFolder();
  RemoveFolderTree(scratch);
  CreateFolderTree(scratch);
}

bool CopyFileWhole(std::string_view from, std::string_view to, bool flush) {
  std::string source(from), target(to);
  std::string temporary = target + std::string(kCopySuffix);
  // A read-only temporary left by an earlier copy would make CopyFileA fail. When there is none,
  // this call fails without effect.
  SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  bool ok = CopyFileA(source.c_str(), temporary.c_str(), FALSE) != FALSE;
  // CopyFileA carries the source's attributes over, and a read-only copy could not be opened for
  // writing below.
  if (ok) ok = SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL) != FALSE;
  if (ok && flush) {
    // The data reaches the disk before the name that others look for does.
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ok = file != INVALID_HANDLE_VALUE;
    if (ok) {
      ok = FlushFileBuffers(file) != FALSE;
      // CloseHandle stands first so that the handle is closed even when the flush failed; an open
      // one would block the rename.
      ok = CloseHandle(file) && ok;
    }
  }
  // Until this rename the target keeps its old content, so a failure in an earlier step costs only
  // the temporary.
  if (ok) ok = MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  if (!ok) DeleteFileA(temporary.c_str());
  return ok;
}

}  // namespace folder_ops
