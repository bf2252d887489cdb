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

// A small form: controls made in OnInit, OK (the default button or Enter)
// handled by OnOk, Cancel and the close box ending it. Its labels draw on the
// dialog's background.
class Form {
 public:
  virtual ~Form() = default;
  // Caption, size and controls. Returns whether the dialog manager should
  // set the focus (false when OnInit set it).
  virtual bool OnInit(HWND dialog) = 0;
  // True ends the dialog with IDOK; false keeps it open for another try.
  virtual bool OnOk(HWND dialog) = 0;
  // Any other command of a control; true when handled.
  virtual bool OnCommand(HWND dialog, int id, int code) { return false; }
  // Any other message (a form's own, posted by its worker); true when
  // handled, with the dialog procedure's result in `result`.
  virtual bool OnMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) { return false; }
  // Cancel or the close box; false keeps the dialog open.
  virtual bool OnCancel(HWND dialog) { return true; }
};

// Runs `form` as a modal dialog over `owner`; IDOK or IDCANCEL.
INT_PTR RunForm(HWND owner, Form& form);

// Sizes and places below are pixels at 96 DPI, scaled to the dialog's DPI.

// Gives the dialog `width` × `height` (outer size), centred over its owner
// or the screen. From then on the dialog follows a change of its DPI
// (WM_DPICHANGED): its controls are moved, sized and given the font again
// for the new DPI, and it takes the rectangle Windows suggests.
void SizeAndCentre(HWND dialog, int width, int height);

// The shared 9-point 宋体 font of the dialogs at `dpi`, made once per DPI.
HFONT DialogFont(int dpi);

// A child control at the given place and size, with the dialog font, at the
// parent's DPI.
HWND AddControl(HWND parent, const char* className, std::string_view text, DWORD style, int id, int x, int y,
                int width, int height, DWORD exStyle = 0);

// The whole text of a control.
std::string ControlText(HWND control);

// Dialog background for labels drawn transparently (WM_CTLCOLORSTATIC).
INT_PTR TransparentLabel(HDC dc);

}  // namespace modal_dialog
