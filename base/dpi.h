// Display scale of windows. The program is per-monitor DPI aware (manifest):
// every size below is designed at 96 DPI and scaled to the DPI of the window
// it belongs to. Functions newer than Windows 7 are looked up in user32 at run
// time, so the program still starts where they do not exist.
#pragma once

#include <windows.h>

#include "base/dpi_scale.h"

namespace dpi {

// The DPI the window is shown at: GetDpiForWindow where Windows has it, else
// the screen's LOGPIXELSX (Windows 7 and 8: one DPI for the whole system).
int Of(HWND window);
// The system DPI (the primary monitor's before any window exists).
int System();

// The outer size of a window whose client area is that of a window of
// `outerWidth` × `outerHeight` at 96 DPI, scaled to `dpi`: the frame,
// caption and menu bar take what they take at that DPI. Without
// AdjustWindowRectExForDpi (before Windows 10 1607) the outer size is scaled
// as a whole.
SIZE OuterSize(DWORD style, DWORD exStyle, bool hasMenu, int outerWidth, int outerHeight, int dpi);

// A system metric (SM_CXSMICON, ...) at `dpi`: GetSystemMetricsForDpi where
// present, else the system value rescaled from the system DPI.
int Metric(int index, int dpi);

// The system's GUI font (the face of DEFAULT_GUI_FONT, 8 points, as the stock
// object is at 96 DPI) at `dpi`; nullptr on failure. The caller owns it.
HFONT GuiFont(int dpi);

// A copy of `font` `to`/`from` times its height; nullptr on failure. The
// caller owns it.
HFONT RescaledFont(HFONT font, int from, int to);

// Moves and sizes every direct child of `parent` by `to`/`from`, as the
// window's own layout at `to` would place it.
void RescaleChildren(HWND parent, int from, int to);

// A copy of `bitmap` `to`/`from` times its size, drawn with HALFTONE (the
// smoothing filter of StretchBlt); nullptr on failure. The caller owns it.
HBITMAP RescaledBitmap(HBITMAP bitmap, int from, int to);
// The same at `width` × `height`.
HBITMAP ResizedBitmap(HBITMAP bitmap, int width, int height);

// WM_DPICHANGED: moves and sizes the window to the rectangle Windows
// suggests (lParam).
void MoveToSuggested(HWND window, LPARAM suggested);

}  // namespace dpi
