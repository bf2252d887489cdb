// The startup worker: the steps that run once in the background at start.
// The local ones (settings, version, the first list, the start chores) run
// while the main window is shown but disabled; the notice and the update
// prompt come after the window has been enabled.
#pragma once

#include <windows.h>

#include "packages/package_ui.h"

namespace startup {

// Starts the worker on a thread of its own; nobody waits for it. `ui` (the
// main window's, living as long as the process) hears what the start chores
// have to say.
void StartWorker(HWND mainWindow, packages::PackageUi& ui);

}  // namespace startup
