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
  // Packages the game took away were found by a refresh: ask about them.
  kAskLostMounts = WM_APP + 7,
  // For the test driver only. wParam: a command id; returns 1 when its menu
  // item is checked. A driver in another process cannot read check marks
  // itself: Wine does not expose a foreign menu handle's items.
  kTestQueryMenuCheck = WM_APP + 100,
};

// Posts the notice text to the window; the text is freed if the window is gone.
bool PostNotice(HWND window, std::string_view text);

// Posts a passing status text; PostProgressEnd brings the notice back.
bool PostProgress(HWND window, std::string_view text);
bool PostProgressEnd(HWND window);

}  // namespace msg
