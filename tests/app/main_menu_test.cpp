// The menus' texts, separators, ids and starting check marks, read in-process
// (menus of another process cannot be read under Wine).
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

#include "app/command_ids.h"

namespace {

struct Item {
  std::string text;  // "-" for a separator
  int id;
  bool checked;
};

std::vector<Item> Items(HMENU menu) {
  std::vector<Item> items;
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    MENUITEMINFOA info = {};
    char text[128] = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof text;
    GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    bool separator = info.fType & MFT_SEPARATOR;
    items.push_back({separator ? "-" : text, separator ? 0 : static_cast<int>(info.wID),
                     (info.fState & MFS_CHECKED) != 0});
  }
  return items;
}

std::string Title(HMENU bar, int index) {
  char text[64] = {};
  GetMenuStringA(bar, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
  return text;
}

void ExpectItems(HMENU menu, const std::vector<Item>& expected) {
  auto items = Items(menu);
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].text, expected[i].text) << i;
    EXPECT_EQ(items[i].id, expected[i].id) << expected[i].text;
    EXPECT_EQ(items[i].checked, expected[i].checked) << expected[i].text;
  }
}

TEST(MainMenuTest, MenuBarHasEveryMenuWithItsItems) {
  HMENU bar = main_menu::CreateMenuBar();
  ASSERT_EQ(GetMenuItemCount(bar), 6);
  EXPECT_EQ(Title(bar, 0), "菜单");
  EXPECT_EQ(Title(bar, 1), "编辑");
  EXPECT_EQ(Title(bar, 2), "查看");
  EXPECT_EQ(Title(bar, 3), "工具");
  EXPECT_EQ(Title(bar, 4), "帮助");
  EXPECT_EQ(Title(bar, 5), "方案");
  ExpectItems(GetSubMenu(bar, 0), {{"显示/隐藏窗口", cmd::kShowHide, true}, {"-", 0, false}, {"退出", cmd::kExit, false}});
  ExpectItems(GetSubMenu(bar, 1),
              {{"刷新列表皮肤", cmd::kRefresh, false}, {"-", 0, false}, {"删除全部皮肤", cmd::kDeleteAll, false}});
  ExpectItems(GetSubMenu(bar, 2), {{"不排序", cmd::kSortNone, true},
                                   {"正向排序", cmd::kSortAscending, false},
                                   {"逆向排序", cmd::kSortDescending, false}});
  ExpectItems(GetSubMenu(bar, 3),
              {{"重置游戏路径", cmd::kResetGameFolder, false},
               {"修复挂载无效", cmd::kRepairMountList, false},
               {"撤销修复", cmd::kUndoRepair, false},
               {"恢复英雄数据…", cmd::kRestoreHeroData, false},
               {"检查挂载", cmd::kCheckMounts, false},
               {"找出问题皮肤…", cmd::kFindCulprit, false}});
  ExpectItems(GetSubMenu(bar, 4), {{"反馈", cmd::kFeedback, false},
                                   {"关于", cmd::kAbout, false},
                                   {"复制诊断信息", cmd::kCopyDiagnostics, false}});
  ExpectItems(GetSubMenu(bar, 5), {{"保存当前方案…", cmd::kSaveSet, false}, {"删除方案…", cmd::kDeleteSet, false}});
  DestroyMenu(bar);
}

// Saved sets follow the two fixed items of 方案, below a separator, in the
// order given; a new list replaces the old one.
TEST(MainMenuTest, SavedSetsAreItemsOfTheSetsMenu) {
  HMENU bar = main_menu::CreateMenuBar();
  main_menu::ShowMountSets(bar, {"团战", "排位"});
  main_menu::ShowMountSets(bar, {"排位", "娱乐"});
  ExpectItems(GetSubMenu(bar, 5), {{"保存当前方案…", cmd::kSaveSet, false},
                                   {"删除方案…", cmd::kDeleteSet, false},
                                   {"-", 0, false},
                                   {"排位", cmd::kFirstSet, false},
                                   {"娱乐", cmd::kFirstSet + 1, false}});
  main_menu::ShowMountSets(bar, {});
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 5)), 2);
  DestroyMenu(bar);
}

// The tray menu's tail: 切换皮肤, the sets, and last, only while a search
// for the package that breaks the game runs, its question.
TEST(MainMenuTest, TrayTailEndsWithTheSearchItemOnlyWhileOneRuns) {
  HMENU bar = main_menu::CreateMenuBar();
  HMENU tray = GetSubMenu(bar, 0);
  std::vector<main_menu::SwitchAction> actions;
  main_menu::ShowTrayTail(tray, {}, {"团战"}, true, actions);
  std::vector<Item> items = Items(tray);
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[4].text, "切换皮肤");
  EXPECT_EQ(items[5].text, "方案：团战");
  EXPECT_EQ(items[6].text, "-");
  EXPECT_EQ(items[7].text, "排查：问题还在吗？");
  EXPECT_EQ(items[7].id, cmd::kCulpritStillThere);
  // Made anew each time the menu opens: once the search has ended, it is gone.
  main_menu::ShowTrayTail(tray, {}, {"团战"}, false, actions);
  items = Items(tray);
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items.back().text, "方案：团战");
  DestroyMenu(bar);
}

// The context menu's items that do what a menu bar item does send the id of
// that menu bar item, read from the bar itself; its own items send ids no
// menu bar item uses for something else.
TEST(MainMenuTest, ContextMenuSendsTheSameIdsAsTheMenuBar) {
  HMENU bar = main_menu::CreateMenuBar();
  std::map<std::string, int> barIds;  // item text -> id, over every menu of the bar
  std::map<int, std::string> barTexts;
  for (int m = 0; m < GetMenuItemCount(bar); ++m) {
    for (const Item& item : Items(GetSubMenu(bar, m))) {
      if (item.text == "-") continue;
      barIds[item.text] = item.id;
      barTexts[item.id] = item.text;
    }
  }
  HMENU menu = main_menu::CreateContextMenu();
  const std::map<std::string, std::string> sameAs = {{"刷新列表", "刷新列表皮肤"}, {"全部删除", "删除全部皮肤"}};
  for (const Item& item : Items(menu)) {
    if (item.text == "-") continue;
    auto twin = sameAs.find(item.text);
    if (twin != sameAs.end()) {
      ASSERT_TRUE(barIds.count(twin->second)) << twin->second;
      EXPECT_EQ(item.id, barIds[twin->second]) << item.text << " sends another id than " << twin->second;
    } else {
      EXPECT_FALSE(barTexts.count(item.id)) << item.text << " sends the id of " << barTexts[item.id];
    }
  }
  ExpectItems(menu, {{"刷新列表", cmd::kRefresh, false},
                     {"-", 0, false},
                     {"暂停挂载", cmd::kPause, false},
                     {"恢复挂载", cmd::kResume, false},
                     {"删除皮肤", cmd::kDelete, false},
                     {"全部删除", cmd::kDeleteAll, false},
                     {"-", 0, false},
                     {"移至DATA", cmd::kMoveToData, false},
                     {"取消待办", cmd::kCancelPending, false},
                     {"-", 0, false},
                     {"预览…", cmd::kPreview, false}});
  DestroyMenu(menu);
  DestroyMenu(bar);
}

}  // namespace
