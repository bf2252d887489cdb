// Removing one package (after a question) or every package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packages/package_ui.h"

namespace skin_removal {

inline constexpr std::string_view kQuestion = "是否删除此皮肤？";
inline constexpr std::string_view kFailed = "删除失败！";

// "删除皮肤" for the package `fileName` (the selected row's file name; empty
// does nothing): asks, then removes it and restores the character tree.
void RemoveOne(packages::PackageUi& ui, std::string_view fileName);

// "全部删除": removes every package of the Skins folder without asking, then
// restores the character tree once.
void RemoveAll(packages::PackageUi& ui);

// The step both share: unmounts the package (shows "删除失败！" and returns
// false when the mount list cannot be written), removes its champion's data
// folder, deletes its file and refreshes the list.
bool RemovePackage(packages::PackageUi& ui, std::string_view fileName);

}  // namespace skin_removal
