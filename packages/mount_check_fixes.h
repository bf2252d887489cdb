// The check's fixes that change the mount list (mount_check.h). Like every
// change of the list they run on the operation worker, decide from the list
// and the Skins folder as they are when they run, write through
// mount_list::Edit (one Load-change-Write under its lock, the record kept),
// and report success only once the list read back says so. Pausing a
// package is mount_switch::Pause, as from the menu.
#pragma once

#include <string_view>

#include "packages/package_ui.h"

namespace mount_check_fixes {

inline constexpr std::string_view kLineRemoved = "已从挂载列表中删除这一行";
inline constexpr std::string_view kLinesMerged = "已合并为一行";
// The archive has come back since the check: the line is right after all.
inline constexpr std::string_view kArchiveIsThere = "该皮肤包已在Skins文件夹中，这一行不用删除。";

// "删除这一行": takes every line naming `name` out of the list, when no
// archive of that name is in the Skins folder. True when the list read back
// has none of them.
bool RemoveMissingLine(packages::PackageUi& ui, std::string_view name);

// "合并": keeps the first line naming the package and takes the others
// out. True when the list read back names it on exactly one line.
bool MergeDuplicateLines(packages::PackageUi& ui, std::string_view name);

}  // namespace mount_check_fixes
