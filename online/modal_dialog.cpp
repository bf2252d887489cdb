#include "online/modal_dialog.h"

#include <vector>

namespace modal_dialog {
namespace {

// DLGTEMPLATE followed by empty menu, class and title arrays.
struct EmptyTemplate {
  DLGTEMPLATE header;
  WORD menu, windowClass, title;
};

Form* FormOf(HWND dialog) { return reinterpret_cast<Form*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    return reinterpret_cast<Form*>(lParam)->OnInit(dialog) ? TRUE : FALSE;
  }
  Form* form = FormOf(dialog);
  if (!form) return FALSE;
  if (INT_PTR result = 0; form->OnMessage(dialog, message, wParam, lParam, result)) {
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
  }
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        if (form->OnOk(dialog)) EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        if (form->OnCancel(dialog)) EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return form->OnCommand(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_CTLCOLORSTATIC:
      return TransparentLabel(reinterpret_cast<HDC>(wParam));
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunForm(HWND owner, Form& form) { return Run(owner, FormProc, reinterpret_cast<LPARAM>(&form)); }

INT_PTR Run(HWND owner, DLGPROC proc, LPARAM param) {
  // DWORD-aligned, as the dialog manager wants.
  alignas(4) EmptyTemplate t = {};
  t.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.header.cx = 100;
  t.header.cy = 50;
  return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &t.header, owner, proc, param);
}

void SizeAndCentre(HWND dialog, int width, int height) {
  RECT area;
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &area)) {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(dialog, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT DialogFont() {
  static HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HWND AddControl(HWND parent, const char* className, std::string_view text, DWORD style, int id, int x, int y,
                int width, int height, DWORD exStyle) {
  std::string t(text);
  HWND control = CreateWindowExA(exStyle, className, t.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
  return control;
}

std::string ControlText(HWND control) {
  int n = GetWindowTextLengthA(control);
  if (n <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(n) + 1);
  int got = GetWindowTextA(control, buffer.data(), n + 1);
  return std::string(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

INT_PTR TransparentLabel(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace modal_dialog
