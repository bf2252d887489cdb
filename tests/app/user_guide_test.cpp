// The player's guide (docs/使用说明.txt) against the program: every name it
// quotes in 「」 must be what the program shows. The guide's own rule:
//   「工具 → 修复挂载无效」  a menu of the menu bar, then its item (further
//                          "→" steps go into submenus);
//   「右键菜单 → 移至DATA」 the list's context menu, then its item;
//   「托盘菜单 → 退出」     the tray icon's menu, then its item;
//   「提交」                a button or check box of one of the program's
//                          windows, or a menu of the menu bar.
// Menus are built in-process (another process's menus cannot be read under
// Wine); the windows are opened here and their buttons read as shown.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/culprit_search_commands.h"
#include "app/game_folder_window.h"
#include "app/main_menu.h"
#include "app/mount_check_window.h"
#include "app/preview_window.h"
#include "online/about_window.h"
#include "online/feedback_window.h"
#include "tests/support/files.h"
#include "tests/support/named_case.h"

#ifndef MUMIAN_SOURCE_DIR
#error "MUMIAN_SOURCE_DIR must name the source tree"
#endif

namespace {

// A menu or item as the player sees it: its text and what it opens.
struct MenuNode {
  std::wstring text;
  std::vector<MenuNode> items;
};

// What the guide may name.
struct ProgramNames {
  std::vector<MenuNode> menuBar;  // 菜单, 编辑, ... with their items
  MenuNode contextMenu;           // 右键菜单
  MenuNode trayMenu;              // 托盘菜单
  std::set<std::wstring> controls;
};

constexpr std::wstring_view kContextMenu = L"右键菜单";
constexpr std::wstring_view kTrayMenu = L"托盘菜单";
constexpr std::wstring_view kArrow = L"→";

std::wstring Wide(std::string_view text, UINT codePage) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// For messages: the program's own code page, as the other tests print.
std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Trimmed(std::wstring_view text) {
  size_t begin = text.find_first_not_of(L" \t");
  if (begin == std::wstring_view::npos) return {};
  size_t end = text.find_last_not_of(L" \t");
  return std::wstring(text.substr(begin, end - begin + 1));
}

MenuNode ReadMenu(HMENU menu, std::wstring text) {
  MenuNode node{std::move(text), {}};
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    wchar_t itemText[256] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
    info.dwTypeData = itemText;
    info.cch = 256;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) || (info.fType & MFT_SEPARATOR)) continue;
    node.items.push_back(info.hSubMenu ? ReadMenu(info.hSubMenu, itemText) : MenuNode{itemText, {}});
  }
  return node;
}

const MenuNode* Find(const std::vector<MenuNode>& nodes, std::wstring_view text) {
  for (const MenuNode& node : nodes) {
    if (node.text == text) return &node;
  }
  return nullptr;
}

// Why the quoted name `quoted` names nothing of the program; empty when it does.
std::wstring Problem(const std::wstring& quoted, const ProgramNames& names) {
  std::vector<std::wstring> steps;
  for (size_t at = 0;;) {
    size_t arrow = quoted.find(kArrow, at);
    steps.push_back(Trimmed(std::wstring_view(quoted).substr(at, arrow == std::wstring::npos ? arrow : arrow - at)));
    if (arrow == std::wstring::npos) break;
    at = arrow + kArrow.size();
  }
  if (steps.size() == 1) {
    if (names.controls.count(steps[0]) || Find(names.menuBar, steps[0])) return {};
    return L"no button, check box or menu of the program is called so";
  }
  const MenuNode* menu = steps[0] == kContextMenu ? &names.contextMenu
                         : steps[0] == kTrayMenu  ? &names.trayMenu
                                                  : Find(names.menuBar, steps[0]);
  if (!menu) return L"\"" + steps[0] + L"\" is no menu of the menu bar, nor 右键菜单 or 托盘菜单";
  for (size_t i = 1; i < steps.size(); ++i) {
    const MenuNode* item = Find(menu->items, steps[i]);
    if (!item) return L"menu \"" + menu->text + L"\" has no item \"" + steps[i] + L"\"";
    if (i + 1 < steps.size() && item->items.empty()) return L"\"" + steps[i] + L"\" opens no submenu";
    menu = item;
  }
  return {};
}

// Every 「…」 of the guide that is not a name of the program, with why.
std::vector<std::string> UnknownNames(std::wstring_view guide, const ProgramNames& names, size_t* quotedCount = nullptr) {
  std::vector<std::string> unknown;
  size_t count = 0;
  for (size_t at = 0; (at = guide.find(L'「', at)) != std::wstring_view::npos;) {
    size_t end = guide.find(L'」', at + 1);
    size_t nextOpen = guide.find(L'「', at + 1);
    const std::string line =
        "line " + std::to_string(1 + std::count(guide.begin(), guide.begin() + static_cast<ptrdiff_t>(at), L'\n'));
    if (end == std::wstring_view::npos || (nextOpen != std::wstring_view::npos && nextOpen < end)) {
      unknown.push_back(line + ": 「 without its 」");
      at += 1;
      continue;
    }
    std::wstring quoted(guide.substr(at + 1, end - at - 1));
    at = end + 1;
    // 「」 with nothing inside: the marks themselves, where the guide explains them.
    if (quoted.empty()) continue;
    ++count;
    std::wstring why = Problem(quoted, names);
    if (!why.empty()) unknown.push_back(line + ": 「" + Narrow(quoted) + "」: " + Narrow(why));
  }
  if (quotedCount) *quotedCount = count;
  return unknown;
}

ProgramNames Menus() {
  ProgramNames names;
  HMENU bar = main_menu::CreateMenuBar();
  names.menuBar = ReadMenu(bar, L"").items;
  // The tray icon shows the bar's first menu, 菜单 (main_window's OnTrayMouse),
  // with its tail ("切换皮肤", the sets, and the item a running search for
  // the package that breaks the game adds) made when it opens.
  std::vector<main_menu::SwitchAction> actions;
  main_menu::ShowTrayTail(GetSubMenu(bar, 0), {}, {}, true, actions);
  names.trayMenu = ReadMenu(GetSubMenu(bar, 0), std::wstring(kTrayMenu));
  DestroyMenu(bar);
  HMENU context = main_menu::CreateContextMenu();
  names.contextMenu = ReadMenu(context, std::wstring(kContextMenu));
  DestroyMenu(context);
  return names;
}

// --- the program's windows, opened here and read as shown --------------------

std::set<std::wstring>* g_read = nullptr;

BOOL CALLBACK CollectButton(HWND child, LPARAM) {
  wchar_t cls[32] = {}, text[256] = {};
  GetClassNameW(child, cls, 32);
  if (lstrcmpiW(cls, L"Button") == 0 && GetWindowTextW(child, text, 256) > 0) g_read->insert(text);
  return TRUE;
}

BOOL CALLBACK ReadAndClose(HWND window, LPARAM found) {
  if (!IsWindowVisible(window)) return TRUE;
  EnumChildWindows(window, CollectButton, 0);
  *reinterpret_cast<bool*>(found) = true;
  // Dialogs end with IDCANCEL; the game-folder window with its close box.
  PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  PostMessageW(window, WM_CLOSE, 0, 0);
  return FALSE;
}

// Ticks of a thread timer, which every modal loop of this thread dispatches.
void CALLBACK OnTick(HWND, UINT, UINT_PTR timer, DWORD) {
  bool found = false;
  EnumThreadWindows(GetCurrentThreadId(), ReadAndClose, reinterpret_cast<LPARAM>(&found));
  if (found) KillTimer(nullptr, timer);
}

// The texts of the buttons and check boxes the window that `open` shows
// modally on this thread; `open` returns once the window is closed.
void ReadButtons(const std::function<void()>& open, std::set<std::wstring>& into) {
  g_read = &into;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, OnTick);
  open();
  KillTimer(nullptr, timer);
  g_read = nullptr;
  // Whatever the windows posted to the thread on their way out.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

std::set<std::wstring> WindowButtons() {
  std::set<std::wstring> buttons;
  // The game-folder window tells the main window when it closes.
  HWND mainStandIn = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ReadButtons([&] { game_folder_window::RunModal(mainStandIn); }, buttons);
  DestroyWindow(mainStandIn);
  ReadButtons([] { feedback_window::ShowModal(nullptr); }, buttons);
  ReadButtons([] { about_window::ShowModal(nullptr); }, buttons);
  struct NoWindow : packages::PackageUi {
    int Show(std::string_view, unsigned) override { return IDOK; }
    void RefreshList() override {}
    void ShowStatus(std::string_view) override {}
    void ClearStatus() override {}
    void AskAboutConflicts(packages::ConflictQuestion) override {}
    void SetsChanged() override {}
  } ui;
  ReadButtons([&] { mount_check_window::ShowModal(nullptr, ui); }, buttons);
  ReadButtons([] { culprit_commands::AskAfterAGame(nullptr, ""); }, buttons);
  ReadButtons([] { culprit_commands::AskWhatToDo(nullptr, "a.zip"); }, buttons);
  // The preview window is not modal: opened, read and closed here.
  g_read = &buttons;
  preview_window::Show(nullptr, "C:\\没有这个文件夹\\预览.zip", "预览.zip", "阿狸");
  bool found = false;
  EnumThreadWindows(GetCurrentThreadId(), ReadAndClose, reinterpret_cast<LPARAM>(&found));
  g_read = nullptr;
  EXPECT_TRUE(found) << "the preview window did not open";
  MSG message;
  while (FindWindowA(preview_window::kClassName, nullptr) && GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
  }
  return buttons;
}

// --- the checker itself --------------------------------------------------------

struct QuoteCase : test_support::NamedCase {
  const wchar_t* guide;
  bool known;
};

class UserGuideQuotes : public testing::TestWithParam<QuoteCase> {};

TEST_P(UserGuideQuotes, NameIsTakenOrRefusedWithReason) {
  ProgramNames names = Menus();
  names.controls = {L"提交"};
  auto unknown = UnknownNames(GetParam().guide, names);
  if (GetParam().known) {
    EXPECT_TRUE(unknown.empty()) << unknown.front();
  } else {
    EXPECT_EQ(unknown.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserGuideQuotes,
    testing::Values(QuoteCase{{"MenuItem"}, L"用「工具 → 修复挂载无效」修复", true},
                    QuoteCase{{"SpacesAroundArrowOptional"}, L"「工具→撤销修复」", true},
                    QuoteCase{{"ContextMenuItem"}, L"「右键菜单 → 移至DATA」", true},
                    QuoteCase{{"TrayMenuItem"}, L"「托盘菜单 → 退出」", true},
                    QuoteCase{{"MenuOfTheBar"}, L"菜单栏的「方案」", true},
                    QuoteCase{{"Button"}, L"点「提交」", true},
                    QuoteCase{{"TheMarksThemselves"}, L"用「」括起来的", true},
                    QuoteCase{{"MisspeltItem"}, L"「工具 → 修复挂载无校」", false},
                    QuoteCase{{"ItemOfAnotherMenu"}, L"「编辑 → 修复挂载无效」", false},
                    QuoteCase{{"UnknownMenu"}, L"「文件 → 退出」", false},
                    QuoteCase{{"ItemWithoutSubmenu"}, L"「工具 → 撤销修复 → 全部」", false},
                    QuoteCase{{"ItemWithoutItsMenu"}, L"「移至DATA」", false},
                    QuoteCase{{"ContextItemInTray"}, L"「托盘菜单 → 移至DATA」", false},
                    QuoteCase{{"UnknownButton"}, L"「发送」", false},
                    QuoteCase{{"Unclosed"}, L"「工具 → 撤销修复。", false}),
    test_support::CaseName());

// --- the guide -------------------------------------------------------------------

TEST(UserGuideTest, EveryQuotedNameIsShownByTheProgram) {
  std::string path = test_support::ToWindowsPath(MUMIAN_SOURCE_DIR "/docs/") + "使用说明.txt";
  auto bytes = test_support::ReadFileBytes(path);
  ASSERT_TRUE(bytes.has_value()) << path;
  ProgramNames names = Menus();
  names.controls = WindowButtons();
  ASSERT_TRUE(names.controls.count(L"提交")) << "the Feedback window's buttons were not read";

  size_t quoted = 0;
  std::vector<std::string> unknown = UnknownNames(Wide(*bytes, CP_UTF8), names, &quoted);
  EXPECT_GT(quoted, 0u) << "no 「」 found: is the guide still UTF-8?";
  std::string report;
  for (const std::string& line : unknown) report += "\n  " + line;
  EXPECT_TRUE(unknown.empty()) << "names in the guide that the program does not show:" << report;
}

}  // namespace
