// Finding the windows of a process.
#pragma once

#include <windows.h>

namespace window_lookup {

// The first visible top-level window of the process, top of the Z-order
// first; nullptr when it has none.
HWND FirstVisibleWindowOf(DWORD processId);

}  // namespace window_lookup
