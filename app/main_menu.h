// The main window's menus, built from one table so that the texts, the
// separators and the starting check marks live in one place.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "packages/skin_switch_text.h"

namespace main_menu {

// 菜单, 编辑, 查看, 工具, 帮助, 方案.
HMENU CreateMenuBar();

// The 方案 menu of the bar: its two fixed items, then, below a separator,
// one item per saved set (cmd::kFirstSet on), in this order.
void ShowMountSets(HMENU menuBar, const std::vector<std::string>& names);
// 右键菜单: the list's context menu (a popup, not on the menu bar).
HMENU CreateContextMenu();

// The tail of menu 菜单, which is also the tray menu: after its described
// items, "切换皮肤" (one submenu per hero with two or more packages, its
// packages with the mounted one checked, then "全部暂停"), below it the
// saved mount sets, and last, while a search for the package that breaks
// the game runs (`culpritSearch`), kCulpritItem. `actions` gets what each
// switch id (cmd::kFirstSwitch on, in order) stands for.
struct SwitchAction {
  bool pauseAll = false;  // "全部暂停" of the hero `name`; else the package `name`
  std::string name;
};
inline constexpr int kTrayFixedItems = 3;
inline constexpr char kCulpritItem[] = "排查：问题还在吗？";
void ShowTrayTail(HMENU menu, const std::vector<skin_switch::MenuHero>& heroes, const std::vector<std::string>& sets,
                  bool culpritSearch, std::vector<SwitchAction>& actions);

}  // namespace main_menu
