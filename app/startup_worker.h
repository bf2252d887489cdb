// The startup worker: the steps that run once in the background while the
// main window is shown but disabled.
#pragma once

#include <windows.h>

namespace startup {

// Starts the worker on a thread of its own; nobody waits for it.
void StartWorker(HWND mainWindow);

}  // namespace startup
