// Private messages of the main window. Workers post these instead of touching
// controls from their own threads.
#pragma once

#include <windows.h>

#include <string_view>

namespace msg {

enum : UINT {
  // lParam: a std::string* with the new status text; the window deletes it.
  kSetStatus = WM_APP + 1,
  // The startup worker has finished its steps up to enabling the window.
  kStartupDone = WM_APP + 2,
  // Rebuilds the skin list; sent by workers, which wait for the refresh.
  kRefreshList = WM_APP + 3,
  // For the test driver only. wParam: a command id; returns 1 when its menu
  // item is checked. A driver in another process cannot read check marks
  // itself: Wine does not expose a foreign menu handle's items.
  kTestQueryMenuCheck = WM_APP + 100,
};

// Posts a status text to the window; the text is freed if the window is gone.
bool PostStatus(HWND window, std::string_view text);

}  // namespace msg
