// The main window's menus, built from one table so that the texts, the
// separators and the starting check marks live in one place.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace main_menu {

// 菜单, 编辑, 查看, 工具, 帮助, 方案.
HMENU CreateMenuBar();

// The 方案 menu of the bar: its two fixed items, then, below a separator,
// one item per saved set (cmd::kFirstSet on), in this order.
void ShowMountSets(HMENU menuBar, const std::vector<std::string>& names);
// 右键菜单: the list's context menu (a popup, not on the menu bar).
HMENU CreateContextMenu();

}  // namespace main_menu
