// The picture on hover: resting the mouse on a row of the skin list for
// kRestMs shows a tooltip-like popup with the package's thumbnail (or the
// neutral picture with its hero's name) and the package name and hero under
// it. It goes when the mouse leaves the list or moves to another row, the
// list scrolls (a new rest then shows the row that came under the mouse), a
// key or a mouse button is pressed, or another program comes to the front.
// The thumbnail comes from the picture worker (the cache, or read from the
// package), never from the window's thread.
#pragma once

#include <windows.h>

namespace picture_hover {

inline constexpr char kClassName[] = "MumianPictureHover";
// How long the mouse rests on a row before the popup shows.
inline constexpr UINT kRestMs = 400;
// The thumbnail's longest side at 96 DPI, scaled to the list's DPI.
inline constexpr int kThumbnailSide = 256;

// For the test driver and the benchmarks: set on the popup once its
// picture (or the neutral picture) is drawn in it, to 1 + the microseconds
// from the moment the rest ended to then. Cleared while it waits.
inline constexpr char kShownProperty[] = "MumianHoverShown";

// Attaches the hover to a skin list (skin_list::Create calls it). The
// popup is owned by the list's top-level window and goes with the list.
void Attach(HWND list);

// Hides the popup of `list`, if it shows (a window or menu opens over it).
void Hide(HWND list);

}  // namespace picture_hover
