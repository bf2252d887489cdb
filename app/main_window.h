// The main window: the skin list, the menus and the status bar.
#pragma once

#include <windows.h>

namespace main_window {

inline constexpr char kClassName[] = "MumianSkinMounterMain";

// Outer size at creation; the first list refresh sets the width.
inline constexpr int kWidth = 412;
inline constexpr int kHeight = 290;
inline constexpr int kStatusPanelWidth = 406;

// Child control ids.
inline constexpr int kStatusBarId = 100;
inline constexpr int kEmptyPictureId = 101;  // the picture shown while the list is empty

// Registers the class and creates the window visible but disabled. Returns
// nullptr when its creation handler ended the program instead.
HWND Create(HINSTANCE instance);

}  // namespace main_window
