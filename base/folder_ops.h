// Folders on paths in code page 936: tests, creation with every parent, and
// removal of a whole tree.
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

}  // namespace folder_ops
