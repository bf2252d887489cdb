#include "app/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/app_messages.h"
#include "app/command_ids.h"
#include "app/main_menu.h"
#include "app/mount_set_choice_dialog.h"
#include "app/mount_set_name_dialog.h"
#include "app/skin_list_view.h"
#include "app/startup_worker.h"
#include "base/message_box.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/version.h"
#include "base/resource_data.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/win_handles.h"
#include "desktop/self_restart.h"
#include "desktop/single_instance.h"
#include "desktop/tray_icon.h"
#include "online/about_window.h"
#include "online/feedback_window.h"
#include "packages/drop_target.h"
#include "packages/package_commands.h"
#include "packages/lost_mounts.h"
#include "packages/mount_sets.h"
#include "packages/package_import.h"
#include "packages/package_ui.h"
#include "packages/skin_removal.h"
#include "resources/resource_ids.h"
#include "theme/engine_host.h"

namespace main_window {
namespace {

constexpr int kPictureWidth = 406;

constexpr int kPictureHeight = 223;

// State of the one main window, attached to it through GWLP_USERDATA.
struct MainWindow {
  HWND hwnd = nullptr;
  HWND list = nullptr;          // the skin list
  HWND statusBar = nullptr;     // one panel: the notice, or a passing text in its place
  HWND emptyPicture = nullptr;  // lies over the list while it has no rows
  HMENU menuBar = nullptr;      // owned by the window
  win::UniqueMenu contextMenu;  // 右键菜单
  win::UniqueBitmap emptyBitmap;
  HCURSOR cursor = nullptr;     // the blue arrow; a resource, never destroyed
  skin_list::SortMode sortMode = skin_list::SortMode::kNone;  // not kept between runs
  std::string notice = "公告:";  // "公告:" + the Notice page's notice, once it has come
  std::string progress;          // shown in place of the notice while not empty
  std::vector<std::string> sets;  // the saved mount sets, as the 方案 menu shows them
  // Packages the game took away that the player was asked about in this run:
  // not asked again while their answer is being carried out.
  std::vector<std::string> lostAsked;
};

// What the package operations see of the window. They run on the operation
// worker and may still finish after the window is gone, so this object lives
// as long as the process and forgets the window when it is destroyed.
class PackageWindowUi final : public packages::PackageUi {
 public:
  void Attach(HWND window) { window_.store(window); }
  void Detach() { window_.store(nullptr); }
  int Show(std::string_view text, unsigned flags) override { return ui::ShowMessage(text, flags); }
  // Posted: the worker does not wait for the interface thread, which
  // rebuilds the list at once (it never waits on anything itself).
  void RefreshList() override {
    HWND window = window_.load();
    if (window) PostMessageA(window, msg::kRefreshList, 0, 0);
  }
  void ShowStatus(std::string_view text) override {
    HWND window = window_.load();
    if (window) msg::PostProgress(window, text);
  }
  void ClearStatus() override {
    HWND window = window_.load();
    if (window) msg::PostProgressEnd(window);
  }
  void AskAboutConflicts(packages::ConflictQuestion question) override {
    HWND window = window_.load();
    auto* owned = new packages::ConflictQuestion(std::move(question));
    if (!window || !PostMessageA(window, msg::kAskConflicts, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
  }
  void SetsChanged() override {
    HWND window = window_.load();
    if (window) PostMessageA(window, msg::kSetsChanged, 0, 0);
  }

 private:
  std::atomic<HWND> window_{nullptr};
};

PackageWindowUi g_packageUi;

MainWindow* From(HWND hwnd) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

// The program refuses to run from an archive viewer's unpacked copy, which
// lives under the temporary folder. The temporary folder itself ends with a
// backslash and so never matches the program folder.
bool RunsFromTemporaryFolder() {
  char temp[MAX_PATH + 1] = {};
  DWORD n = GetTempPathA(sizeof temp, temp);
  if (n == 0 || n > MAX_PATH) return false;
  return text::Contains(paths::ProgramFolder(), std::string_view(temp, n), true);
}

// The tray icon's mouse messages. Right button: the menu 菜单 as a tray menu,
// near the cursor. Left button: the window shown and in front, its show/hide
// item checked.
void OnTrayMouse(HWND window, UINT mouseMessage) {
  if (mouseMessage == WM_RBUTTONDOWN) {
    POINT cursor;
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close when clicked away.
    SetForegroundWindow(window);
    TrackPopupMenu(GetSubMenu(GetMenu(window), 0), TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, cursor.x - 5,
                   cursor.y - 5, 0, window, nullptr);
    PostMessageA(window, WM_NULL, 0, 0);
  } else if (mouseMessage == WM_LBUTTONDOWN) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(window, SW_SHOW);
    CheckMenuItem(GetMenu(window), cmd::kShowHide, MF_BYCOMMAND | MF_CHECKED);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
  }
}

void CreateControls(MainWindow& w) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w.hwnd, GWLP_HINSTANCE));
  w.cursor = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_BLUE_ARROW));
  w.contextMenu = win::UniqueMenu(main_menu::CreateContextMenu());
  w.list = skin_list::Create(w.hwnd);
  w.emptyBitmap = win::UniqueBitmap(static_cast<HBITMAP>(
      LoadImageA(instance, MAKEINTRESOURCEA(IDB_EMPTY_LIST), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
  w.emptyPicture = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0, kPictureWidth,
                                   kPictureHeight, w.hwnd, reinterpret_cast<HMENU>(kEmptyPictureId), instance, nullptr);
  SendMessageA(w.emptyPicture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(w.emptyBitmap.get()));
  // The picture lies over the list while the list is empty.
  SetWindowPos(w.emptyPicture, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  w.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, w.hwnd,
                                reinterpret_cast<HMENU>(kStatusBarId), instance, nullptr);
  int parts[] = {kStatusPanelWidth};
  SendMessageA(w.statusBar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
  SendMessageA(w.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(w.notice.c_str()));
}

bool OnCreate(MainWindow& w) {
  CreateControls(w);
  if (RunsFromTemporaryFolder()) {
    ui::ShowMessage("请不要在压缩包内运行！", MB_ICONERROR);
    return false;
  }
  single_instance::Enforce();
  if (!paths::ProgramFolderWritable()) {
    ui::ShowMessage(kFolderNotWritable, MB_ICONERROR);
    return false;
  }
  theme::Attach(resource_data::Bytes(IDR_THEME_DATA));
  std::string caption(product::kName);
  caption += " V";
  caption += product::kVersion;
  SetWindowTextA(w.hwnd, caption.c_str());
  std::string tip(product::kName);
  tip += " v";
  tip += product::kVersion;
  tray_icon::Add(w.hwnd, resource_data::Bytes(IDR_APP_ICON_FILE), tip, OnTrayMouse);
  tray_icon::ShowBalloon(product::kName, "托盘功能", NIIF_INFO, 5000);
  g_packageUi.Attach(w.hwnd);
  // Every write of the mount list keeps the lines it wrote, so that a list
  // the game rewrote can be told (lost_mounts.h).
  mount_list::SetRecordFile(lost_mounts::RecordFile());
  w.sets = mount_sets::Names();
  main_menu::ShowMountSets(w.menuBar, w.sets);
  drop_target::Register(w.hwnd, [](drop_target::DroppedFiles dropped) {
    package_commands::Drop(g_packageUi, std::move(dropped));
  });
  startup::StartWorker(w.hwnd);
  return true;
}

// Rebuilds the list from disk in the chosen order, keeping the selected
// package and the view, and applies the width rule: up to 16 rows fit the
// 422-pixel window; from 17 rows the scroll bar needs 439 and a wider list.
void RefreshList(MainWindow& w) {
  std::vector<skin_list::Row> rows = skin_list::ReadRows(paths::GameFolder());
  skin_list::Sort(rows, w.sortMode);
  skin_list::Fill(w.list, rows);
  RECT r;
  GetWindowRect(w.hwnd, &r);
  int height = r.bottom - r.top;
  if (rows.size() <= static_cast<size_t>(skin_list::kRowsBeforeScrolling)) {
    SetWindowPos(w.hwnd, nullptr, 0, 0, skin_list::kWindowWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(w.hwnd, nullptr, 0, 0, skin_list::kWideWindowWidth, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(w.list, nullptr, 0, 0, skin_list::kWideWidth, skin_list::kHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(w.emptyPicture, rows.empty() ? SW_SHOW : SW_HIDE);
  // Asked later, by a message of its own: a box here would hold up this
  // refresh.
  if (!lost_mounts::Find(paths::GameFolder()).empty()) PostMessageA(w.hwnd, msg::kAskLostMounts, 0, 0);
}

void SetSortMode(MainWindow& w, skin_list::SortMode mode) {
  w.sortMode = mode;
  CheckMenuRadioItem(w.menuBar, cmd::kSortNone, cmd::kSortDescending,
                     cmd::kSortNone + static_cast<int>(mode), MF_BYCOMMAND);
  RefreshList(w);
}

void ResetGameFolder() {
  settings::WriteGameFolder("");
  self_restart::Run();
}

void ToggleShowHide(MainWindow& w) {
  if (IsWindowVisible(w.hwnd)) {
    CheckMenuItem(w.menuBar, cmd::kShowHide, MF_BYCOMMAND | MF_UNCHECKED);
    ShowWindow(w.hwnd, SW_HIDE);
  } else {
    CheckMenuItem(w.menuBar, cmd::kShowHide, MF_BYCOMMAND | MF_CHECKED);
    ShowWindow(w.hwnd, SW_SHOW);
  }
}

// The selected row's file name when the command is given; empty without a
// selection.
std::string SelectedPackage(const MainWindow& w) {
  int row = skin_list::SelectedRow(w.list);
  return row == -1 ? std::string() : skin_list::CellText(w.list, row, skin_list::kFileName);
}

// "删除皮肤" asks here, on the interface thread, when the player gives the
// command; only a Yes is queued, so the question never comes up later behind
// a long import.
void OnDeleteCommand(MainWindow& w) {
  std::string fileName = SelectedPackage(w);
  if (fileName.empty()) return;
  if (ui::ShowMessage(skin_removal::kQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  package_commands::Delete(g_packageUi, std::move(fileName));
}

// "保存当前方案…": the name is asked here; the set is taken from the mount
// list by the operation worker.
void OnSaveSetCommand(MainWindow& w) {
  if (std::optional<std::string> name = mount_set_name_dialog::Ask(w.hwnd, w.sets)) {
    package_commands::SaveSet(g_packageUi, std::move(*name));
  }
}

void OnDeleteSetCommand(MainWindow& w) {
  if (w.sets.empty()) {
    ui::ShowMessage("还没有保存任何方案。", MB_ICONINFORMATION);
    return;
  }
  if (std::optional<std::string> name = mount_set_choice_dialog::Ask(w.hwnd, w.sets)) {
    package_commands::RemoveSet(g_packageUi, std::move(*name));
  }
}

void OnSetCommand(MainWindow& w, int id) {
  size_t index = static_cast<size_t>(id - cmd::kFirstSet);
  if (index < w.sets.size()) package_commands::ApplySet(g_packageUi, w.sets[index]);
}

void OnCommand(MainWindow& w, int id) {
  if (id >= cmd::kFirstSet && id <= cmd::kLastSet) {
    OnSetCommand(w, id);
    return;
  }
  switch (id) {
    case cmd::kShowHide:
      ToggleShowHide(w);
      break;
    case cmd::kExit:
      DestroyWindow(w.hwnd);
      break;
    case cmd::kRefresh:
      RefreshList(w);
      break;
    case cmd::kSortNone:
      SetSortMode(w, skin_list::SortMode::kNone);
      break;
    case cmd::kSortAscending:
      SetSortMode(w, skin_list::SortMode::kAscending);
      break;
    case cmd::kSortDescending:
      SetSortMode(w, skin_list::SortMode::kDescending);
      break;
    case cmd::kResetGameFolder:
      ResetGameFolder();
      break;
    case cmd::kFeedback:
      feedback_window::ShowModal(w.hwnd);
      break;
    case cmd::kPause:
      package_commands::Pause(g_packageUi, SelectedPackage(w));
      break;
    case cmd::kResume:
      package_commands::Resume(g_packageUi, SelectedPackage(w));
      break;
    case cmd::kDelete:
      OnDeleteCommand(w);
      break;
    case cmd::kDeleteAll:
      package_commands::DeleteAll(g_packageUi);
      break;
    case cmd::kMoveToData:
      package_commands::MoveToData(g_packageUi, SelectedPackage(w));
      break;
    case cmd::kRepairMountList:
      package_commands::Repair(g_packageUi);
      break;
    case cmd::kUndoRepair:
      package_commands::UndoRepair(g_packageUi);
      break;
    case cmd::kSaveSet:
      OnSaveSetCommand(w);
      break;
    case cmd::kDeleteSet:
      OnDeleteSetCommand(w);
      break;
    case cmd::kAbout:
      about_window::ShowModal(w.hwnd);
      break;
    default:
      break;
  }
}

// The context menu opens only while a row is selected.
void OnListRightClick(MainWindow& w) {
  if (skin_list::SelectedRow(w.list) == -1) return;
  POINT cursor;
  GetCursorPos(&cursor);
  TrackPopupMenu(w.contextMenu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, w.hwnd, nullptr);
}

// Delete on a selected row is the context menu's "删除皮肤".
void OnListKeyDown(MainWindow& w, WORD key) {
  if (key == VK_DELETE && skin_list::SelectedRow(w.list) != -1) OnCommand(w, cmd::kDelete);
}

LRESULT OnNotify(MainWindow& w, const NMHDR& header) {
  if (header.hwndFrom != w.list) return 0;
  // The list is virtual: it asks here for the text of each cell it shows.
  if (skin_list::AnswerDisplayInfo(header)) return 0;
  if (header.code == NM_RCLICK) OnListRightClick(w);
  if (header.code == LVN_KEYDOWN) OnListKeyDown(w, reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
  return 0;
}

// The blue arrow over the window, the list and the status bar.
bool OnSetCursor(MainWindow& w, WORD hitTest) {
  if (hitTest != HTCLIENT || !w.cursor) return false;
  SetCursor(w.cursor);
  return true;
}

// Closing only hides the window; the program goes on in the tray.
void OnClose(MainWindow& w) {
  if (IsWindowVisible(w.hwnd)) ToggleShowHide(w);
}

// The window can be minimised but never stays maximised.
void OnWindowPosChanged(MainWindow& w) {
  if (IsZoomed(w.hwnd)) ShowWindow(w.hwnd, SW_RESTORE);
}

// The status panel shows the passing text while there is one, else the notice.
void ShowStatus(MainWindow& w) {
  const std::string& shown = w.progress.empty() ? w.notice : w.progress;
  SendMessageA(w.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

void OnSetNotice(MainWindow& w, std::string* text) {
  std::unique_ptr<std::string> owned(text);
  w.notice = *owned;
  ShowStatus(w);
}

// nullptr: the passing text has ended.
void OnSetProgress(MainWindow& w, std::string* text) {
  std::unique_ptr<std::string> owned(text);
  w.progress = owned ? *owned : std::string();
  ShowStatus(w);
}

void OnStartupDone(MainWindow& w) { EnableWindow(w.hwnd, TRUE); }

// A drop would mount a second package of a champion: one question per
// mounted package of it, then the drop goes back to the queue with the
// answers.
void OnAskConflicts(MainWindow& w, packages::ConflictQuestion* question) {
  std::unique_ptr<packages::ConflictQuestion> owned(question);
  package_import::ConflictAnswers answers;
  for (const std::string& mounted : owned->mountedSameHero) {
    if (ui::ShowMessage(package_import::ConflictQuestionText(mounted), MB_YESNO | MB_ICONQUESTION) == IDYES) {
      answers.pause.push_back(mounted);
    }
  }
  package_commands::DropAgain(g_packageUi, std::move(owned->droppedText), std::move(answers));
}

void OnSetsChanged(MainWindow& w) {
  w.sets = mount_sets::Names();
  main_menu::ShowMountSets(w.menuBar, w.sets);
  DrawMenuBar(w.hwnd);
}

// The game rewrote the list and took mounts away: asked once, Yes puts them
// back, No lets them go.
void OnAskLostMounts(MainWindow& w) {
  std::vector<std::string> lost;
  for (std::string& package : lost_mounts::Find(paths::GameFolder())) {
    if (std::find(w.lostAsked.begin(), w.lostAsked.end(), package) == w.lostAsked.end()) {
      lost.push_back(std::move(package));
    }
  }
  if (lost.empty()) return;
  w.lostAsked.insert(w.lostAsked.end(), lost.begin(), lost.end());
  if (ui::ShowMessage(lost_mounts::Question(lost.size()), MB_YESNO | MB_ICONQUESTION) == IDYES) {
    package_commands::Remount(g_packageUi, std::move(lost));
  } else {
    package_commands::ForgetLostMounts(g_packageUi, std::move(lost));
  }
}

// For the test driver in another process, which cannot read a foreign menu
// under Wine.
LRESULT OnTestQueryMenuCheck(MainWindow& w, int id) {
  return (GetMenuState(w.menuBar, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) ? 1 : 0;
}

void OnDestroy(MainWindow& w) {
  drop_target::Revoke(w.hwnd);
  g_packageUi.Detach();
  package_commands::Shutdown();
  PostQuitMessage(0);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* w = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    w->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  MainWindow* w = From(hwnd);
  if (!w) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      w->menuBar = GetMenu(hwnd);
      return OnCreate(*w) ? 0 : -1;
    case WM_COMMAND:
      OnCommand(*w, LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      OnClose(*w);
      return 0;
    case WM_WINDOWPOSCHANGED:
      OnWindowPosChanged(*w);
      break;
    case WM_SIZE:
      SendMessageA(w->statusBar, WM_SIZE, 0, 0);
      return 0;
    case msg::kSetNotice:
      OnSetNotice(*w, reinterpret_cast<std::string*>(lParam));
      return 0;
    case msg::kSetProgress:
      OnSetProgress(*w, reinterpret_cast<std::string*>(lParam));
      return 0;
    case msg::kStartupDone:
      OnStartupDone(*w);
      return 0;
    case msg::kAskConflicts:
      OnAskConflicts(*w, reinterpret_cast<packages::ConflictQuestion*>(lParam));
      return 0;
    case msg::kSetsChanged:
      OnSetsChanged(*w);
      return 0;
    case msg::kAskLostMounts:
      OnAskLostMounts(*w);
      return 0;
    case msg::kRefreshList:
      RefreshList(*w);
      return 0;
    case WM_NOTIFY:
      return OnNotify(*w, *reinterpret_cast<NMHDR*>(lParam));
    case WM_SETCURSOR:
      if (OnSetCursor(*w, LOWORD(lParam))) return TRUE;
      break;
    case msg::kTestQueryMenuCheck:
      return OnTestQueryMenuCheck(*w, static_cast<int>(wParam));
    case WM_DESTROY:
      OnDestroy(*w);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      delete w;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

HWND Create(HINSTANCE instance) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
  wc.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_APP), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  HCURSOR arrow = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_BLUE_ARROW));
  wc.hCursor = arrow ? arrow : LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;

  int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  auto* state = new MainWindow;
  // On failure WM_NCDESTROY has already freed `state`.
  return CreateWindowExA(0, kClassName, "",
                         WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_VISIBLE |
                             WS_DISABLED,
                         x, y, kWidth, kHeight, nullptr, main_menu::CreateMenuBar(), instance, state);
}

}  // namespace main_window
