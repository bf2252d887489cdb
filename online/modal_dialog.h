// Modal dialogs built in code: an empty in-memory dialog template whose
// controls the dialog procedure creates with CreateWindowExA, so that the
// GBK texts go in exactly as written.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace modal_dialog {

// Runs a modal dialog with `proc`; `param` reaches WM_INITDIALOG's lParam.
// The procedure sets its caption, size and controls there.
INT_PTR Run(HWND owner, DLGPROC proc, LPARAM param);

// Gives the dialog `width` × `height` (outer size), centred over its owner
// or the screen.
void SizeAndCentre(HWND dialog, int width, int height);

// The shared 9-point 宋体 font of the dialogs, made once per process.
HFONT DialogFont();

// A child control at the given place and size, with the dialog font.
HWND AddControl(HWND parent, const char* className, std::string_view text, DWORD style, int id, int x, int y,
                int width, int height, DWORD exStyle = 0);

// The whole text of a control.
std::string ControlText(HWND control);

// Dialog background for labels drawn transparently (WM_CTLCOLORSTATIC).
INT_PTR TransparentLabel(HDC dc);

}  // namespace modal_dialog
