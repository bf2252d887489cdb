/*
 * Asks for the game folder in a small window of its own, by a folder browser or from the registry.
 * Both buttons lead to Accept, which stores a folder holding the launcher and restarts the
 * program; a refused folder brings up a balloon that a timer hides again. RunModal owns the
 * window's state and runs a message loop until the window is destroyed. WindowProc finds that
 * state through the window's user data and passes each message to its handler.
 */
#include "app/game_folder_window.h"

#include <commctrl.h>

#include <string>

#include "app/command_ids.h"
#include "base/dpi.h"
#include "base/file_system.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/win_handles.h"
#include "desktop/folder_browser.h"
#include "desktop/registry_access.h"
#include "desktop/self_restart.h"
#include "online/group_links.h"
#include "resources/resource_ids.h"

namespace game_folder_window {
namespace {

// Sizes and places are pixels at 96 DPI, scaled to the window's DPI.
constexpr int kWidth = 204;
constexpr int kHeight = 189;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr UINT_PTR kBalloonTimer = 1;
constexpr UINT kBalloonMs = 3000;
constexpr int kGroupLabelId = 1003;     // "①群:" and "②群:"
constexpr int kGroupPicture1Id = 1004;  // opens the first group's join page
constexpr int kGroupPicture2Id = 1005;  // opens the second group's join page
constexpr char kLauncher[] = "\\lol.launcher_tencent.exe";
constexpr char kRegistryKey[] = "HKEY_CURRENT_USER\\Software\\Tencent\\LOL";

// Lives on RunModal's stack and is reached through GWLP_USERDATA, so it has to stay in place until
// the window is gone.
struct GameFolderWindow {
  HWND hwnd = nullptr;
  HWND mainWindow = nullptr;
  HWND balloon = nullptr;  // tells why a folder was refused
  TOOLINFOA tool = {};
  int dpi = dpi::kDesignDpi;
  win::UniqueGdiObject<HFONT> font;  // the system's GUI font at the window's DPI
};

GameFolderWindow* From(HWND hwnd) {
  return reinterpret_cast<GameFolderWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

bool HasLauncher(const std::string& folder) {
  std::string launcher = folder + kLauncher;
  DWORD attributes = files::Attributes(launcher);
  // A directory that happens to bear the launcher's name does not count.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HWND AddControl(GameFolderWindow& w, const char* cls, const char* text, DWORD style, int x, int y, int width,
                int height, int id) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w.hwnd, GWLP_HINSTANCE));
  HWND control = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, dpi::Scale(x, w.dpi),
                                 dpi::Scale(y, w.dpi), dpi::Scale(width, w.dpi), dpi::Scale(height, w.dpi), w.hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  // The control only borrows the font, which w.font owns, so OnCreate makes the font before the
  // first control.
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(w.font.get()), FALSE);
  return control;
}

void CreateBalloon(GameFolderWindow& w) {
  w.balloon = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX |
                              TTS_ALWAYSTIP, 0, 0, 0, 0, w.hwnd, nullptr, nullptr, nullptr);
  w.tool.cbSize = sizeof w.tool;
  // A tracking tool does not appear on hovering: it shows and hides by TTM_TRACKACTIVATE, at the
  // screen position set by TTM_TRACKPOSITION.
  w.tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
  w.tool.hwnd = w.hwnd;
  // With TTF_IDISHWND the id is a window handle. The later messages find the tool by hwnd and uId,
  // which is why w.tool is kept.
  w.tool.uId = reinterpret_cast<UINT_PTR>(w.hwnd);
  w.tool.lpszText = const_cast<char*>("");
  SendMessageA(w.balloon, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&w.tool));
}

// The failure messages appear in a balloon at the mouse cursor.
void ShowBalloonAtCursor(GameFolderWindow& w, const char* text) {
  POINT cursor;
  GetCursorPos(&cursor);
  // w.tool keeps this pointer after the call, so the text must outlive the balloon; the callers
  // pass literals.
  w.tool.lpszText = const_cast<char*>(text);
  SendMessageA(w.balloon, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&w.tool));
  SendMessageA(w.balloon, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x, cursor.y));
  SendMessageA(w.balloon, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&w.tool));
  // Setting a timer with the same id restarts it: a second failure after 2 seconds keeps the
  // balloon up for another full 3.
  SetTimer(w.hwnd, kBalloonTimer, kBalloonMs, nullptr);
}

// The folder is taken as the game folder at once; when it holds the launcher
// it is stored and the program restarts into the main list.
bool Accept(const std::string& folder) {
  paths::SetGameFolder(folder);
  if (!HasLauncher(folder)) return false;
  // Written before the restart, because a new run can only find a folder that is already stored.
  settings::WriteGameFolder(folder);
  self_restart::Run();
  return true;
}

void OnManual(GameFolderWindow& w) {
  if (!Accept(folder_browser::Choose(w.hwnd, "请选择英雄联盟文件夹"))) ShowBalloonAtCursor(w, "选择文件夹错误！");
}

void OnAutomatic(GameFolderWindow& w) {
  if (!Accept(registry::ReadTextValue(kRegistryKey, "InstallPath"))) ShowBalloonAtCursor(w, "自动获取失败！");
}

void OnCreate(GameFolderWindow& w) {
  // The DPI comes first: the font, the window's size and each control's place are worked out from
  // it.
  w.dpi = dpi::Of(w.hwnd);
  w.font = win::UniqueGdiObject<HFONT>(dpi::GuiFont(w.dpi));
  // Created at the system DPI's size; its monitor may have another.
  SIZE size = dpi::OuterSize(kStyle, 0, false, kWidth, kHeight, w.dpi);
  SetWindowPos(w.hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  AddControl(w, "BUTTON", "手动获取路径", BS_PUSHBUTTON | WS_TABSTOP, 24, 27, 150, 25, kManualButtonId);
  AddControl(w, "BUTTON", "自动获取路径", BS_PUSHBUTTON | WS_TABSTOP, 24, 59, 150, 25, kAutomaticButtonId);
  group_links::AddGroupLinks(w.hwnd, group_links::kGameFolderPlacement,
                             {kGroupLabelId, kGroupPicture1Id, kGroupPicture2Id});
  // Gives the label the window's own font, so that OnDpiChanged recognises it by that handle and
  // replaces it with the others.
  SendDlgItemMessageA(w.hwnd, kGroupLabelId, WM_SETFONT, reinterpret_cast<WPARAM>(w.font.get()), FALSE);
  CreateBalloon(w);
}

void OnCommand(GameFolderWindow& w, int id) {
  if (id == kManualButtonId) OnManual(w);
  if (id == kAutomaticButtonId) OnAutomatic(w);
}

void OnTimer(GameFolderWindow& w, UINT_PTR id) {
  if (id != kBalloonTimer) return;
  // A window timer repeats until it is killed, and one hiding is enough.
  KillTimer(w.hwnd, kBalloonTimer);
  SendMessageA(w.balloon, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&w.tool));
}

// Moved to a monitor of another DPI: the controls, their font and the window
// follow.
void OnDpiChanged(GameFolderWindow& w, int newDpi, LPARAM suggested) {
  if (newDpi > 0 && newDpi != w.dpi) {
    // Needs the old and the new DPI, so it runs before w.dpi is overwritten.
    dpi::RescaleChildren(w.hwnd, w.dpi, newDpi);
    w.dpi = newDpi;
    win::UniqueGdiObject<HFONT> font(dpi::GuiFont(newDpi));
    if (font) {
      for (HWND child = GetWindow(w.hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Only children using the window's font get the new one; a control with a font of its own
        // keeps it.
        if (reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)) == w.font.get()) {
          SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
        }
      }
      // Replaced only after the loop, which compares with the old handle. If the new font could
      // not be made, the controls stay on the old one.
      w.font = std::move(font);
    }
  }
  dpi::MoveToSuggested(w.hwnd, suggested);
}

// The label draws on the window's own background.
LRESULT OnCtlColorStatic(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Closing the window ends the program.
void OnDestroy(GameFolderWindow& w) {
  // The quit message below ends the loop in RunModal, which takes it off the queue; the main
  // window therefore learns of the end by a command of its own.
  PostMessageA(w.mainWindow, WM_COMMAND, MAKEWPARAM(cmd::kExit, 0), 0);
  PostQuitMessage(0);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The first message to carry the creation parameter. Those sent before it find no state and get
  // default handling; hwnd is stored here because OnCreate uses it before CreateWindowExA has
  // returned. This message also goes on to DefWindowProcA, whose result lets the creation
  // continue.
  if (message == WM_NCCREATE) {
    auto* w = static_cast<GameFolderWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    w->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  GameFolderWindow* w = From(hwnd);
  if (!w) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      OnCreate(*w);
      return 0;
    case WM_COMMAND:
      OnCommand(*w, LOWORD(wParam));
      return 0;
    case WM_TIMER:
      OnTimer(*w, wParam);
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnCtlColorStatic(reinterpret_cast<HDC>(wParam));
    case WM_DPICHANGED:
      OnDpiChanged(*w, LOWORD(wParam), lParam);
      return 0;
    case WM_DESTROY:
      OnDestroy(*w);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

void RunModal(HWND mainWindow) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  // A window class takes a system colour as its index plus one in place of a brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  RegisterClassExA(&wc);

  GameFolderWindow state;
  state.mainWindow = mainWindow;
  SIZE size = dpi::OuterSize(kStyle, 0, false, kWidth, kHeight, dpi::System());
  int x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
  HWND window = CreateWindowExA(0, kClassName, "请设置游戏目录！", kStyle, x, y, size.cx, size.cy, nullptr, nullptr,
                                instance, &state);
  if (!window) return;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  MSG message;
  // The null window filter takes in messages for the thread's other windows too, so they stay
  // alive meanwhile. The loop ends on WM_QUIT (0) and on an error (-1).
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // Handles Tab and the other dialog keys; a message it has processed must not be dispatched
    // again.
    if (IsDialogMessageA(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace game_folder_window
