// The main window's menus, built from one table so that the texts, the
// separators and the starting check marks live in one place.
#pragma once

#include <windows.h>

namespace main_menu {

// 菜单, 编辑, 查看, 工具, 帮助.
HMENU CreateMenuBar();
// 右键菜单: the list's context menu (a popup, not on the menu bar).
HMENU CreateContextMenu();

}  // namespace main_menu
