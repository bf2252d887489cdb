// "移至DATA": copies a package's DATA tree into the game's own data folder,
// merging with what is there. The package itself stays mounted as it was.
//
// All or nothing: the package is unpacked whole first, every game file it
// will replace is saved, and a copy that fails midway puts the replaced
// files back and removes the ones it added. Every file it writes arrives
// whole (temporary name, then one rename), so even a killed run leaves each
// file either old or new.
#pragma once

#include <string>
#include <string_view>

#include "packages/package_ui.h"

namespace move_to_data {

inline constexpr std::string_view kFailed = "移至DATA失败！游戏文件保持原样。";

// The status panel's text after a move.
std::string DoneStatus(std::string_view fileName);

// Unpacks Game\Skins\<fileName> into the scratch folder and merges its
// Game\DATA (or DATA) tree into Game\DATA. An empty name does nothing; a
// package that cannot be unpacked whole, has no DATA tree, or cannot be
// copied whole shows kFailed and leaves Game\DATA as it was; success says so
// in the status panel.
void Run(packages::PackageUi& ui, std::string_view fileName);

}  // namespace move_to_data
