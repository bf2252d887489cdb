// Private messages of the main window. Workers post these instead of touching
// controls from their own threads, and never send them: a worker does not
// wait on the interface thread.
#pragma once

#include <windows.h>

#include <string_view>

namespace msg {

enum : UINT {
  // lParam: a std::string* with the notice text ("公告:" + notice); the
  // window keeps it and deletes the string.
  kSetNotice = WM_APP + 1,
  // The startup worker has finished its local steps: the window may be used.
  kStartupDone = WM_APP + 2,
  // Rebuilds the skin list from disk.
  kRefreshList = WM_APP + 3,
  // lParam: a std::string* with a passing text (for example the progress of
  // a long operation), shown in the status panel in place of the notice;
  // the window deletes it. lParam 0 ends it and the notice comes back.
  kSetProgress = WM_APP + 4,
  // lParam: a packages::ConflictQuestion* from the operation worker; the
  // window asks about it and deletes it.
  kAskConflicts = WM_APP + 5,
  // The saved mount sets changed: the 方案 menu is rebuilt.
  kSetsChanged = WM_APP + 6,
  // lParam: a packages::GameChangeQuestion* from the operation worker
  // (mounts the game took away, packages an update touched); the window
  // asks it and deletes it.
  kAskAboutGameChanges = WM_APP + 7,
  // Every operation asked for has finished: a waiting end of the program
  // (退出, a restart, the end of the session) goes ahead.
  kOperationsIdle = WM_APP + 9,
  // lParam: a std::vector<champion_backup::Backup>* listed by the operation
  // worker for "恢复英雄数据…"; the window asks which and deletes it.
  kHeroBackupsListed = WM_APP + 10,
  // The watcher found the game started (wParam 1) or ended (wParam 0).
  kGameStateChanged = WM_APP + 11,
  // lParam: a std::string* with the diagnostics made off the interface
  // thread for "复制诊断信息"; the window copies it and deletes it.
  kDiagnosticsReady = WM_APP + 12,
  // lParam: a culprit_run::Report* from the operation worker, what a step
  // of 找出问题皮肤 came to; the window shows it and deletes it.
  kCulpritReport = WM_APP + 20,
  // The picture worker's answers (app/picture_worker.h), posted to the
  // window that asked. wParam: the ticket of the question; lParam: a
  // picture_worker::ThumbnailAnswer* (the hover) or PreviewAnswer* (the
  // preview window), which the window deletes.
  kThumbnailReady = WM_APP + 30,
  kPreviewReady = WM_APP + 31,
  // For the test driver only. wParam: a command id; returns 1 when its menu
  // item is checked. A driver in another process cannot read check marks
  // itself: Wine does not expose a foreign menu handle's items.
  kTestQueryMenuCheck = WM_APP + 100,
  // For the test driver only. lParam: a number the window sets as its
  // property kTestSyncProperty once it handles this message: every message
  // posted to the window before it has been handled by then.
  kTestSync = WM_APP + 101,
};

inline constexpr char kTestSyncProperty[] = "MumianTestSync";

// Posts the notice text to the window; the text is freed if the window is gone.
bool PostNotice(HWND window, std::string_view text);

// Posts a passing status text; PostProgressEnd brings the notice back.
bool PostProgress(HWND window, std::string_view text);
bool PostProgressEnd(HWND window);

}  // namespace msg
