// Folder operations on paths in code page 936, and the scratch folder.
#pragma once

#include <string>
#include <string_view>

namespace folder_ops {

bool IsFolder(std::string_view path);
bool IsFile(std::string_view path);  // exists and is not a folder

// Creates the folder and every missing parent. True when it exists afterwards.
bool CreateFolderTree(std::string_view path);

// Removes the folder and everything below it with the file-system API;
// read-only files go too. A junction or symbolic link inside the tree is
// removed as a link, never followed. A path that is not a folder is left
// alone. Failures are silent: what cannot be removed (a file in use) stays.
void RemoveFolderTree(std::string_view path);

// The program folder followed by "\zip": where packages are unpacked.
std::string ScratchFolder();

// Empties the scratch folder by removing and re-creating it.
void ResetScratchFolder();

// Copies `from` to `to` so that `to` appears whole or not at all: the bytes go
// to `to` + kCopySuffix, are flushed to the disk when `flush` is set, and
// that file then replaces `to` with one rename. The copy is left without a
// read-only attribute. On failure the temporary file is deleted and `to` is
// as it was.
inline constexpr std::string_view kCopySuffix = ".copying";
bool CopyFileWhole(std::string_view from, std::string_view to, bool flush = true);

}  // namespace folder_ops
