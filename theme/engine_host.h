// The interface theme: the engine library, loaded from memory at start, and
// the skin description handed to it once the main window exists. Every
// failure leaves the system's window look; nothing is shown.
#pragma once

#include <string_view>

#include "theme/in_memory_library.h"

namespace theme {

// The one program-wide holder of the engine library.
InMemoryLibrary& Engine();

// Program start, before the main window is created: maps the engine image
// (the bytes of the engine's library file).
void LoadEngine(std::string_view image);

// Main window creation, after the single-instance guard: hands the skin
// description to the engine's SkinH_AttachRes. Does nothing when the engine
// did not load or the description is empty.
void Attach(std::string_view skinData);

}  // namespace theme
