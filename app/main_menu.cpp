/*
 * Builds the menu bar and the list's context menu from short item tables, and rebuilds the parts
 * that change while the program runs. The fixed parts are made once; the saved sets and the skin
 * switches are deleted and appended again behind a fixed number of leading items. Ids for those
 * changing items are counted up from the start of a reserved range, so a command handler gets back
 * to the entry by subtracting the range's first id.
 */
#include "app/main_menu.h"

#include <initializer_list>

#include "app/command_ids.h"
#include "packages/skin_switch.h"

namespace main_menu {
namespace {

struct Item {
  const char* text;  // nullptr: a separator
  int id;
  bool checked;
};

constexpr Item kSeparator{nullptr, 0, false};
// Where 方案 stands on the menu bar: last.
constexpr int kSetsMenu = 5;

// The new popup belongs to the caller until it is attached to another menu.
HMENU BuildPopup(std::initializer_list<Item> items) {
  HMENU popup = CreatePopupMenu();
  for (const Item& item : items) {
    if (!item.text) {
      AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    AppendMenuA(popup, MF_STRING | (item.checked ? MF_CHECKED : MF_UNCHECKED), static_cast<UINT_PTR>(item.id),
                item.text);
  }
  return popup;
}

// With MF_POPUP the id argument carries the submenu's handle. From then on `bar` owns `popup` and
// destroys it along with itself.
void AddPopup(HMENU bar, const char* title, HMENU popup) {
  AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), title);
}

}  // namespace

// The order of the popups matters: 菜单 must stay at position 0, where the main window fetches it as
// the tray menu, and 方案 at position kSetsMenu. Each of the two must also keep its number of fixed
// items, since the rebuilding functions delete by position.
HMENU CreateMenuBar() {
  HMENU bar = CreateMenu();
  AddPopup(bar, "菜单", BuildPopup({{"显示/隐藏窗口", cmd::kShowHide, true}, kSeparator, {"退出", cmd::kExit, false}}));
  AddPopup(bar, "编辑",
           BuildPopup({{"刷新列表皮肤", cmd::kRefresh, false}, kSeparator, {"删除全部皮肤", cmd::kDeleteAll, false}}));
  AddPopup(bar, "查看",
           BuildPopup({{"不排序", cmd::kSortNone, true},
                       {"正向排序", cmd::kSortAscending, false},
                       {"逆向排序", cmd::kSortDescending, false}}));
  AddPopup(bar, "工具",
           BuildPopup({{"重置游戏路径", cmd::kResetGameFolder, false},
                       {"修复挂载无效", cmd::kRepairMountList, false},
                       {"撤销修复", cmd::kUndoRepair, false},
                       {"恢复英雄数据…", cmd::kRestoreHeroData, false},
                       {"检查挂载", cmd::kCheckMounts, false},
                       {"找出问题皮肤…", cmd::kFindCulprit, false}}));
  AddPopup(bar, "帮助",
           BuildPopup({{"反馈", cmd::kFeedback, false},
                       {"关于", cmd::kAbout, false},
                       {"复制诊断信息", cmd::kCopyDiagnostics, false}}));
  AddPopup(bar, "方案",
           BuildPopup({{"保存当前方案…", cmd::kSaveSet, false}, {"删除方案…", cmd::kDeleteSet, false}}));
  return bar;
}

void ShowMountSets(HMENU menuBar, const std::vector<std::string>& names) {
  // Deleting at position 2 moves the rest up, so the same position is deleted until two items
  // remain. With three sets shown there are 2 + 1 + 3 = 6 items, and four deletions.
  HMENU sets = GetSubMenu(menuBar, kSetsMenu);
  while (GetMenuItemCount(sets) > 2) DeleteMenu(sets, 2, MF_BYPOSITION);
  if (names.empty()) return;
  AppendMenuA(sets, MF_SEPARATOR, 0, nullptr);
  int id = cmd::kFirstSet;
  for (const std::string& name : names) {
    // Sets beyond the id range get no item, as a further id would fall outside what the main
    // window takes for a set.
    if (id > cmd::kLastSet) break;
    AppendMenuA(sets, MF_STRING, static_cast<UINT_PTR>(id++), name.c_str());
  }
}

void ShowTrayTail(HMENU menu, const std::vector<skin_switch::MenuHero>& heroes, const std::vector<std::string>& sets,
                  bool culpritSearch, std::vector<SwitchAction>& actions) {
  // The described items (显示/隐藏窗口, a separator, 退出) stay; everything
  // after them is this tail, made anew each time.
  while (GetMenuItemCount(menu) > kTrayFixedItems) DeleteMenu(menu, kTrayFixedItems, MF_BYPOSITION);
  // `actions` grows by one entry for each id handed out, so id - kFirstSwitch is its index. If the
  // first hero has two packages, they take indexes 0 and 1, its 全部暂停 takes 2, and the next hero's
  // first package takes 3.
  actions.clear();
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  HMENU switches = CreatePopupMenu();
  int id = cmd::kFirstSwitch;
  for (const skin_switch::MenuHero& hero : heroes) {
    HMENU packages = CreatePopupMenu();
    for (const skin_switch::MenuPackage& package : hero.packages) {
      if (id > cmd::kLastSwitch) break;
      AppendMenuA(packages, MF_STRING | (package.mounted ? MF_CHECKED : MF_UNCHECKED), static_cast<UINT_PTR>(id++),
                  package.name.c_str());
      actions.push_back({false, package.name});
    }
    AppendMenuA(packages, MF_SEPARATOR, 0, nullptr);
    if (id <= cmd::kLastSwitch) {
      AppendMenuA(packages, MF_STRING, static_cast<UINT_PTR>(id++), std::string(skin_switch::kPauseAllText).c_str());
      actions.push_back({true, hero.hero});
    }
    AppendMenuA(switches, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(packages), hero.hero.c_str());
  }
  // Attached even when there are no heroes, then greyed; being part of `menu`, it is destroyed
  // with its submenus by the next call's DeleteMenu.
  AppendMenuA(menu, MF_POPUP | MF_STRING | (heroes.empty() ? MF_GRAYED : 0), reinterpret_cast<UINT_PTR>(switches),
              std::string(skin_switch::kMenuText).c_str());
  // The saved sets, one click each, with the ids of the 方案 menu's items.
  int setId = cmd::kFirstSet;
  for (const std::string& name : sets) {
    if (setId > cmd::kLastSet) break;
    AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(setId++), ("方案：" + name).c_str());
  }
  if (culpritSearch) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, cmd::kCulpritStillThere, kCulpritItem);
  }
}

// This popup hangs on no window or bar, so the caller has to destroy it.
HMENU CreateContextMenu() {
  return BuildPopup({{"刷新列表", cmd::kRefresh, false},
                     kSeparator,
                     {"暂停挂载", cmd::kPause, false},
                     {"恢复挂载", cmd::kResume, false},
                     {"删除皮肤", cmd::kDelete, false},
                     {"全部删除", cmd::kDeleteAll, false},
                     kSeparator,
                     {"移至DATA", cmd::kMoveToData, false},
                     {"取消待办", cmd::kCancelPending, false},
                     kSeparator,
                     {"预览…", cmd::kPreview, false}});
}

}  // namespace main_menu
