#include "app/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/app_messages.h"
#include "app/command_ids.h"
#include "app/culprit_search_commands.h"
#include "app/diagnostics_report.h"
#include "app/hero_backup_dialog.h"
#include "app/main_menu.h"
#include "app/mount_check_window.h"
#include "app/mount_set_choice_dialog.h"
#include "app/mount_set_name_dialog.h"
#include "app/package_questions.h"
#include "app/preview_window.h"
#include "app/program_ending.h"
#include "app/skin_list_view.h"
#include "app/startup_worker.h"
#include "base/message_box.h"
#include "base/clipboard.h"
#include "base/diagnostic_log.h"
#include "base/dpi.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/version.h"
#include "base/resource_data.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/win_handles.h"
#include "desktop/game_process.h"
#include "desktop/game_watcher.h"
#include "desktop/single_instance.h"
#include "desktop/tray_icon.h"
#include "online/about_window.h"
#include "online/feedback_window.h"
#include "packages/drop_target.h"
#include "packages/package_commands.h"
#include "packages/lost_mounts.h"
#include "packages/mount_sets.h"
#include "packages/operation_queue.h"
#include "packages/package_ui.h"
#include "packages/skin_switch.h"
#include "packages/skin_removal.h"
#include "resources/resource_ids.h"
#include "theme/engine_host.h"

namespace main_window {
namespace {

// Sizes at 96 DPI, scaled to the window's DPI.
constexpr int kPictureWidth = 406;

constexpr int kPictureHeight = 223;

constexpr DWORD kStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_VISIBLE | WS_DISABLED;

// State of the one main window, attached to it through GWLP_USERDATA.
struct MainWindow {
  HWND hwnd = nullptr;
  HWND list = nullptr;          // the skin list
  HWND statusBar = nullptr;     // one panel: the notice, or a passing text in its place
  HWND emptyPicture = nullptr;  // lies over the list while it has no rows
  HMENU menuBar = nullptr;      // owned by the window
  win::UniqueMenu contextMenu;  // 右键菜单
  win::UniqueBitmap emptyBitmap;
  // The DPI the window is laid out for: its monitor's, then what each
  // WM_DPICHANGED says.
  int dpi = dpi::kDesignDpi;
  // Once 17 rows have needed the wider list, it stays wide.
  bool listWide = false;
  // The list's and status bar's fonts after a DPI change (until then they
  // use their own, made at the system DPI).
  win::UniqueGdiObject<HFONT> listFont;
  win::UniqueGdiObject<HFONT> statusFont;
  HCURSOR cursor = nullptr;     // the blue arrow; a resource, never destroyed
  skin_list::SortMode sortMode = skin_list::SortMode::kNone;  // not kept between runs
  std::string notice = "公告:";  // "公告:" + the Notice page's notice, once it has come
  std::string progress;          // shown in place of the notice while not empty
  std::vector<std::string> sets;  // the saved mount sets, as the 方案 menu shows them
  // 工具 "找出问题皮肤…": its questions, and the round it has come to.
  culprit_commands::CulpritSearch culprit;
  // How the program ends once the operations asked for have finished.
  program_ending::Ending ending;
  // Whether the game runs, as the watcher last told (the status panel and
  // the tray tip show it); known once the watcher has reported.
  bool gameRunning = false;
  bool gameStateKnown = false;
  // The "切换皮肤" menu as the last refresh's rows give it, and what each of
  // its ids stood for when the menu was last shown.
  std::vector<skin_switch::MenuHero> switchMenu;
  std::vector<main_menu::SwitchAction> switchActions;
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
  void AskAboutGameChanges(packages::GameChangeQuestion question) override {
    HWND window = window_.load();
    auto* owned = new packages::GameChangeQuestion(std::move(question));
    if (!window || !PostMessageA(window, msg::kAskAboutGameChanges, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
  }
  void SetsChanged() override {
    HWND window = window_.load();
    if (window) PostMessageA(window, msg::kSetsChanged, 0, 0);
  }
  // Asked of the system each time: the watcher's last word may be seconds old.
  bool GameRunning() override {
    const std::string game = paths::GameFolder();
    return !game.empty() && !game_process::Find(game).empty();
  }

 private:
  std::atomic<HWND> window_{nullptr};
};

PackageWindowUi g_packageUi;

// Watches whether the game runs, from the first list on. Made once and never
// destroyed: the operation worker pokes it after every operation, and may do
// so after the window is gone.
std::atomic<game_watcher::Watcher*> g_watcher{nullptr};

std::string TrayTip(bool gameRunning, std::string_view culpritSearch) {
  std::string tip = std::string(product::kName) + " v" + std::string(product::kVersion);
  if (gameRunning) tip += " - " + std::string(game_process::kRunning);
  if (!culpritSearch.empty()) tip += " - " + std::string(culpritSearch);
  return tip;
}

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
  // While the program finishes what was asked before it ends, the window
  // stays hidden and its menu closed.
  if (MainWindow* w = From(window); w && w->ending.UnderWay()) return;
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

// The window's outer width for a list of `rows` rows at its DPI.
int WindowWidthFor(const MainWindow& w, size_t rows) {
  int design = rows <= static_cast<size_t>(skin_list::kRowsBeforeScrolling) ? skin_list::kWindowWidth
                                                                             : skin_list::kWideWindowWidth;
  return dpi::OuterSize(kStyle, 0, true, design, kHeight, w.dpi).cx;
}

// The empty-list picture at the window's DPI: the bitmap is drawn for 96 DPI
// and smoothed to any other size.
void LoadEmptyPicture(MainWindow& w) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w.hwnd, GWLP_HINSTANCE));
  win::UniqueBitmap bitmap(static_cast<HBITMAP>(
      LoadImageA(instance, MAKEINTRESOURCEA(IDB_EMPTY_LIST), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
  if (bitmap && w.dpi != dpi::kDesignDpi) {
    if (HBITMAP scaled = dpi::RescaledBitmap(bitmap.get(), dpi::kDesignDpi, w.dpi)) bitmap = win::UniqueBitmap(scaled);
  }
  // The control draws the new bitmap before the old one is freed.
  SendMessageA(w.emptyPicture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.get()));
  w.emptyBitmap = std::move(bitmap);
  // SS_BITMAP sizes the control to its bitmap; the layout's size wins.
  SetWindowPos(w.emptyPicture, nullptr, 0, 0, dpi::Scale(kPictureWidth, w.dpi), dpi::Scale(kPictureHeight, w.dpi),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetStatusParts(MainWindow& w) {
  int parts[] = {dpi::Scale(kStatusPanelWidth, w.dpi)};
  SendMessageA(w.statusBar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
}

void CreateControls(MainWindow& w) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w.hwnd, GWLP_HINSTANCE));
  w.dpi = dpi::Of(w.hwnd);
  // Created at the system DPI's size; its monitor may have another.
  SIZE size = dpi::OuterSize(kStyle, 0, true, kWidth, kHeight, w.dpi);
  SetWindowPos(w.hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  w.cursor = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_BLUE_ARROW));
  w.contextMenu = win::UniqueMenu(main_menu::CreateContextMenu());
  w.list = skin_list::Create(w.hwnd, w.dpi);
  w.emptyPicture = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0,
                                   dpi::Scale(kPictureWidth, w.dpi), dpi::Scale(kPictureHeight, w.dpi), w.hwnd,
                                   reinterpret_cast<HMENU>(kEmptyPictureId), instance, nullptr);
  LoadEmptyPicture(w);
  // The picture lies over the list while the list is empty.
  SetWindowPos(w.emptyPicture, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  w.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, w.hwnd,
                                reinterpret_cast<HMENU>(kStatusBarId), instance, nullptr);
  SetStatusParts(w);
  SendMessageA(w.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(w.notice.c_str()));
}

// A control's font `to`/`from` times as tall, kept in `owned` (the one it
// had before is freed once the control has the new one).
void RescaleFont(HWND control, win::UniqueGdiObject<HFONT>& owned, int from, int to) {
  HFONT current = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  HFONT font = dpi::RescaledFont(current, from, to);
  if (!font) return;
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  owned = win::UniqueGdiObject<HFONT>(font);
}

// The window moved to a monitor of another DPI (or that monitor's scale
// changed): fonts, sizes, the picture and the columns follow, and the window
// takes the rectangle Windows suggests.
void OnDpiChanged(MainWindow& w, int newDpi, LPARAM suggested) {
  const int old = w.dpi;
  if (newDpi <= 0 || newDpi == old) {
    dpi::MoveToSuggested(w.hwnd, suggested);
    return;
  }
  w.dpi = newDpi;
  RescaleFont(w.list, w.listFont, old, newDpi);
  RescaleFont(w.statusBar, w.statusFont, old, newDpi);
  skin_list::RescaleColumns(w.list, old, newDpi);
  SetWindowPos(w.list, nullptr, 0, 0, dpi::Scale(w.listWide ? skin_list::kWideWidth : skin_list::kWidth, newDpi),
               dpi::Scale(skin_list::kHeight, newDpi), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LoadEmptyPicture(w);
  SetStatusParts(w);
  dpi::MoveToSuggested(w.hwnd, suggested);
  SendMessageA(w.statusBar, WM_SIZE, 0, 0);
  InvalidateRect(w.hwnd, nullptr, TRUE);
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
  // Every operation leaves a line in the diagnostics log; Feedback can carry
  // the diagnostics block.
  diagnostic_log::SetFile(settings::ConfigFolder() + "\\日志.txt");
  feedback_window::SetDiagnostics(diagnostics_report::Text);
  // Every operation may have changed what the game holds: the watcher looks again.
  package_commands::SetAfterOperation([] {
    if (game_watcher::Watcher* watcher = g_watcher.load()) watcher->Poke();
  });
  // Every write of the mount list keeps the lines it wrote, so that a list
  // the game rewrote can be told (lost_mounts.h).
  mount_list::SetRecordFile(lost_mounts::RecordFile());
  w.sets = mount_sets::Names();
  main_menu::ShowMountSets(w.menuBar, w.sets);
  drop_target::Register(w.hwnd, [](drop_target::DroppedFiles dropped) {
    package_commands::Drop(g_packageUi, std::move(dropped));
  });
  startup::StartWorker(w.hwnd, g_packageUi);
  return true;
}

// Rebuilds the list from disk in the chosen order, keeping the selected
// package and the view, and applies the width rule: up to 16 rows fit the
// 422-pixel window; from 17 rows the scroll bar needs 439 and a wider list
// (pixels at 96 DPI, scaled to the window's).
void RefreshList(MainWindow& w) {
  std::vector<skin_list::Row> rows = skin_list::ReadRows(paths::GameFolder());
  // The tray's "切换皮肤" follows what the list shows.
  std::vector<skin_switch::Package> packages;
  for (const skin_list::Row& row : rows) {
    packages.push_back({row.fileName, row.heroKnown ? row.hero : std::string(), row.mounted});
  }
  w.switchMenu = skin_switch::MenuOf(packages);
  diagnostics_report::Counts counts;
  for (const skin_list::Row& row : rows) {
    ++counts.packages;
    if (row.mounted) ++counts.mounted;
    if (row.state == skin_list::kMountedInConflict) ++counts.inConflict;
  }
  diagnostics_report::SetCounts(counts);
  skin_list::Sort(rows, w.sortMode);
  // The new size and the picture are set without drawing, the rows are
  // filled in, and what changed is drawn once: the first list of many
  // packages widened a window already on screen, which drew its frame and
  // every child at the old size, at the new one and again for the rows
  // (under Wine some 45 ms of a start with 1,000 packages).
  RECT r;
  GetWindowRect(w.hwnd, &r);
  const int width = WindowWidthFor(w, rows.size());
  bool changed = false;  // the size or the picture
  if (r.right - r.left != width) {
    SetWindowPos(w.hwnd, nullptr, 0, 0, width, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    changed = true;
  }
  if (!w.listWide && rows.size() > static_cast<size_t>(skin_list::kRowsBeforeScrolling)) {
    w.listWide = true;
    SetWindowPos(w.list, nullptr, 0, 0, dpi::Scale(skin_list::kWideWidth, w.dpi),
                 dpi::Scale(skin_list::kHeight, w.dpi), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    changed = true;
  }
  // Its own style bit: IsWindowVisible is false for every child of a window
  // that is hidden in the tray.
  const bool pictureShown = (GetWindowLongPtrA(w.emptyPicture, GWL_STYLE) & WS_VISIBLE) != 0;
  if (pictureShown != rows.empty()) {
    SetWindowPos(w.emptyPicture, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW |
                     (rows.empty() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    changed = true;
  }
  skin_list::Fill(w.list, rows);
  if (changed) RedrawWindow(w.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  // The heroes of packages without one, and the conflicts at the files the
  // game loads, are worked out on the operation worker, which refreshes the
  // list again when they change, and asks about mounts the game took away.
  if (!w.ending.UnderWay()) package_commands::AfterRefresh(g_packageUi);
}

void SetSortMode(MainWindow& w, skin_list::SortMode mode) {
  w.sortMode = mode;
  CheckMenuRadioItem(w.menuBar, cmd::kSortNone, cmd::kSortDescending,
                     cmd::kSortNone + static_cast<int>(mode), MF_BYCOMMAND);
  RefreshList(w);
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
  if (w.culprit.RefuseSets()) return;
  if (std::optional<std::string> name = mount_set_name_dialog::Ask(w.hwnd, w.sets)) {
    package_commands::SaveSet(g_packageUi, std::move(*name));
  }
}

void OnDeleteSetCommand(MainWindow& w) {
  if (w.culprit.RefuseSets()) return;
  if (w.sets.empty()) {
    ui::ShowMessage("还没有保存任何方案。", MB_ICONINFORMATION);
    return;
  }
  if (std::optional<std::string> name = mount_set_choice_dialog::Ask(w.hwnd, w.sets)) {
    package_commands::RemoveSet(g_packageUi, std::move(*name));
  }
}

void OnSetCommand(MainWindow& w, int id) {
  if (w.culprit.RefuseSets()) return;
  size_t index = static_cast<size_t>(id - cmd::kFirstSet);
  if (index < w.sets.size()) package_commands::ApplySet(g_packageUi, w.sets[index]);
}

// Menu 菜单 (also the tray menu) gets its "切换皮肤" and sets as they are now.
void OnInitMenuPopup(MainWindow& w, HMENU menu) {
  if (menu != GetSubMenu(w.menuBar, 0)) return;
  main_menu::ShowTrayTail(menu, w.switchMenu, w.sets, w.culprit.Running(), w.switchActions);
}

void OnSwitchCommand(MainWindow& w, int id) {
  size_t index = static_cast<size_t>(id - cmd::kFirstSwitch);
  if (index >= w.switchActions.size()) return;
  const main_menu::SwitchAction& action = w.switchActions[index];
  if (action.pauseAll) {
    package_commands::PauseHero(g_packageUi, action.name);
  } else {
    package_commands::SwitchSkin(g_packageUi, action.name);
  }
}

// "复制诊断信息": made on a thread of its own (it reads the log file), copied
// here when it comes.
void OnCopyDiagnosticsCommand(MainWindow& w) {
  HWND window = w.hwnd;
  std::thread([window] {
    auto* text = new std::string(diagnostics_report::Text());
    if (!PostMessageA(window, msg::kDiagnosticsReady, 0, reinterpret_cast<LPARAM>(text))) delete text;
  }).detach();
}

void OnDiagnosticsReady(MainWindow& w, std::string* text) {
  std::unique_ptr<std::string> owned(text);
  if (clipboard::CopyText(w.hwnd, *owned)) {
    ui::ShowMessage(diagnostics_report::kCopied, MB_ICONINFORMATION);
  } else {
    ui::ShowMessage("无法使用剪贴板，请稍后再试。", MB_ICONERROR);
  }
}

// "恢复英雄数据…": the backups are listed by the operation worker, which
// owns them; the window asks once they come (OnHeroBackupsListed).
void OnRestoreHeroDataCommand(MainWindow& w) {
  HWND window = w.hwnd;
  package_commands::ListHeroBackups(g_packageUi, [window](std::vector<champion_backup::Backup> backups) {
    auto* owned = new std::vector<champion_backup::Backup>(std::move(backups));
    if (!PostMessageA(window, msg::kHeroBackupsListed, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
  });
}

void OnHeroBackupsListed(MainWindow& w, std::vector<champion_backup::Backup>* listed) {
  std::unique_ptr<std::vector<champion_backup::Backup>> owned(listed);
  if (w.ending.UnderWay()) return;
  if (owned->empty()) {
    ui::ShowMessage(hero_backup_dialog::kNoBackups, MB_ICONINFORMATION);
    return;
  }
  if (std::optional<champion_backup::Backup> chosen = hero_backup_dialog::Ask(w.hwnd, std::move(*owned))) {
    package_commands::RestoreHeroData(g_packageUi, std::move(*chosen));
  }
}

void OnCommand(MainWindow& w, int id) {
  // While the program finishes before it ends, it takes no new work; only
  // 退出 still counts (it overrides a waiting restart).
  if (w.ending.UnderWay() && id != cmd::kExit) return;
  if (id >= cmd::kFirstSet && id <= cmd::kLastSet) {
    OnSetCommand(w, id);
    return;
  }
  if (id >= cmd::kFirstSwitch && id <= cmd::kLastSwitch) {
    OnSwitchCommand(w, id);
    return;
  }
  switch (id) {
    case cmd::kShowHide:
      ToggleShowHide(w);
      break;
    case cmd::kExit:
      w.ending.Request(program_ending::How::kExit);
      break;
    case cmd::kRefresh:
      RefreshList(w);
      package_commands::LookForGameChanges(g_packageUi);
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
      w.ending.Request(program_ending::How::kRestart);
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
    case cmd::kCancelPending:
      package_commands::CancelPending(g_packageUi, SelectedPackage(w));
      break;
    case cmd::kRepairMountList:
      package_commands::Repair(g_packageUi);
      break;
    case cmd::kUndoRepair:
      package_commands::UndoRepair(g_packageUi);
      break;
    case cmd::kRestoreHeroData:
      OnRestoreHeroDataCommand(w);
      break;
    case cmd::kCheckMounts:
      mount_check_window::ShowModal(w.hwnd, g_packageUi);
      break;
    case cmd::kFindCulprit:
      w.culprit.OnFindCommand();
      break;
    case cmd::kCulpritStillThere:
      w.culprit.OnStillThereCommand();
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
    case cmd::kCopyDiagnostics:
      OnCopyDiagnosticsCommand(w);
      break;
    case cmd::kPreview:
      preview_window::ShowSelected(w.hwnd, w.list);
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
  if (header.code == NM_DBLCLK && !w.ending.UnderWay()) {
    preview_window::ShowRow(w.hwnd, w.list, reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
  }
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

// The status panel shows the passing text while there is one, else the
// round of a search for the package that breaks the game, else the notice.
void ShowStatus(MainWindow& w) {
  std::string shown = !w.progress.empty() ? w.progress : !w.culprit.Status().empty() ? w.culprit.Status() : w.notice;
  if (w.gameRunning) shown = std::string(game_process::kRunning) + "  " + shown;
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

void OnStartupDone(MainWindow& w) {
  EnableWindow(w.hwnd, TRUE);
  w.culprit.OnStartupDone();
  const std::string game = paths::GameFolder();
  if (game.empty() || g_watcher.load()) return;
  HWND window = w.hwnd;
  auto watcher = game_process::MakeWatcher(game, [window](const game_watcher::State& state) {
    PostMessageA(window, msg::kGameStateChanged, state.running ? 1 : 0, 0);
  });
  if (watcher && watcher->Start()) g_watcher.store(watcher.release());
}

// The watcher's news. When the game has ended (or is found not running at
// start), the jobs kept for after it run.
void OnGameStateChanged(MainWindow& w, bool running) {
  const bool ended = w.gameStateKnown ? (w.gameRunning && !running) : !running;
  const bool wasRunning = w.gameRunning;
  w.gameStateKnown = true;
  w.gameRunning = running;
  ShowStatus(w);
  if (!w.ending.UnderWay()) tray_icon::SetTip(TrayTip(running, w.culprit.Status()));
  if (ended && !w.ending.UnderWay()) package_commands::RunPendingJobs(g_packageUi);
  if (!w.ending.UnderWay()) w.culprit.OnGameStateChanged(wasRunning, running);
}

// The search's round changed: the status panel and the tray tip show it.
void OnCulpritStatusChanged(MainWindow& w) {
  ShowStatus(w);
  if (!w.ending.UnderWay()) tray_icon::SetTip(TrayTip(w.gameRunning, w.culprit.Status()));
}

void OnAskConflicts(MainWindow& w, packages::ConflictQuestion* question) {
  std::unique_ptr<packages::ConflictQuestion> owned(question);
  package_questions::AskAboutConflicts(g_packageUi, std::move(*owned));
}

void OnSetsChanged(MainWindow& w) {
  w.sets = mount_sets::Names();
  main_menu::ShowMountSets(w.menuBar, w.sets);
  DrawMenuBar(w.hwnd);
}

void OnAskAboutGameChanges(MainWindow& w, packages::GameChangeQuestion* question) {
  std::unique_ptr<packages::GameChangeQuestion> owned(question);
  if (!w.ending.UnderWay()) package_questions::AskAboutGameChanges(g_packageUi, std::move(*owned));
}

// For the test driver in another process, which cannot read a foreign menu
// under Wine.
LRESULT OnTestQueryMenuCheck(MainWindow& w, int id) {
  return (GetMenuState(w.menuBar, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) ? 1 : 0;
}

// For the test driver: every message posted before this one has been handled.
void OnTestSync(MainWindow& w, LPARAM cookie) {
  SetPropA(w.hwnd, msg::kTestSyncProperty, reinterpret_cast<HANDLE>(cookie));
}

void OnDestroy(MainWindow& w) {
  if (game_watcher::Watcher* watcher = g_watcher.load()) watcher->Stop();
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
      w->ending.Attach(hwnd, w->menuBar, [w] { return TrayTip(w->gameRunning, w->culprit.Status()); });
      w->culprit.Attach(hwnd, g_packageUi, [w] { OnCulpritStatusChanged(*w); }, [w] { return !w->ending.UnderWay(); });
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
    case WM_DPICHANGED:
      OnDpiChanged(*w, LOWORD(wParam), lParam);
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
    case msg::kAskAboutGameChanges:
      OnAskAboutGameChanges(*w, reinterpret_cast<packages::GameChangeQuestion*>(lParam));
      return 0;
    case msg::kRefreshList:
      RefreshList(*w);
      return 0;
    case WM_NOTIFY:
      return OnNotify(*w, *reinterpret_cast<NMHDR*>(lParam));
    case WM_SETCURSOR:
      if (OnSetCursor(*w, LOWORD(lParam))) return TRUE;
      break;
    case msg::kOperationsIdle:
      w->ending.OnOperationsIdle();
      return 0;
    case msg::kGameStateChanged:
      OnGameStateChanged(*w, wParam != 0);
      return 0;
    case msg::kCulpritReport:
      w->culprit.OnReport(reinterpret_cast<culprit_run::Report*>(lParam));
      return 0;
    case msg::kDiagnosticsReady:
      OnDiagnosticsReady(*w, reinterpret_cast<std::string*>(lParam));
      return 0;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(*w, reinterpret_cast<HMENU>(wParam));
      break;
    case msg::kHeroBackupsListed:
      OnHeroBackupsListed(*w, reinterpret_cast<std::vector<champion_backup::Backup>*>(lParam));
      return 0;
    case WM_QUERYENDSESSION:
      return w->ending.OnQueryEndSession();
    case WM_ENDSESSION:
      w->ending.OnEndSession(wParam != FALSE);
      return 0;
    case msg::kTestQueryMenuCheck:
      return OnTestQueryMenuCheck(*w, static_cast<int>(wParam));
    case msg::kTestSync:
      OnTestSync(*w, lParam);
      return 0;
    case WM_DESTROY:
      OnDestroy(*w);
      return 0;
    case WM_NCDESTROY:
      RemovePropA(hwnd, msg::kTestSyncProperty);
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
                                             dpi::Metric(SM_CXSMICON, dpi::System()),
                                             dpi::Metric(SM_CYSMICON, dpi::System()), 0));
  HCURSOR arrow = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_BLUE_ARROW));
  wc.hCursor = arrow ? arrow : LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;

  // Sized for the system DPI here; WM_CREATE sizes it for its monitor's.
  SIZE size = dpi::OuterSize(kStyle, 0, true, kWidth, kHeight, dpi::System());
  int x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
  auto* state = new MainWindow;
  // On failure WM_NCDESTROY has already freed `state`.
  return CreateWindowExA(0, kClassName, "", kStyle, x, y, size.cx, size.cy, nullptr, main_menu::CreateMenuBar(),
                         instance, state);
}

}  // namespace main_window
