// Folder operations on paths in code page 936.
#pragma once

#include <string_view>

namespace folder_ops {

// Creates the folder and every missing parent. True when it exists afterwards.
bool CreateFolderTree(std::string_view path);

}  // namespace folder_ops
