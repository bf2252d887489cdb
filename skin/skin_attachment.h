// The interface skin: the engine library built into the executable, loaded
// from memory at start, and the skin data handed to it once the main window
// exists. Every failure leaves the system's window look; nothing is shown.
#pragma once

#include "skin/in_memory_library.h"

namespace skin {

// The one program-wide holder of the engine library.
InMemoryLibrary& Engine();

// Program start, before the main window is created: maps the built-in engine image.
void LoadEngine();

// Main window creation, after the single-instance guard: attaches the
// built-in skin data. Does nothing when the engine did not load.
void AttachSkin();

}  // namespace skin
