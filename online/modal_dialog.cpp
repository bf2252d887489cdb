#include "online/modal_dialog.h"

#include <commctrl.h>

#include <map>
#include <vector>

#include "base/dpi.h"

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

constexpr UINT_PTR kScaleSubclassId = 0x4D44;  // "MD"
// The DPI a dialog's controls are laid out for, as a window property.
constexpr char kLayoutDpiProperty[] = "MumianLayoutDpi";

// Follows the dialog's DPI.
LRESULT CALLBACK ScaleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_DPICHANGED) {
    const int from = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(dialog, kLayoutDpiProperty)));
    const int to = LOWORD(wParam);
    if (from > 0 && to > 0 && to != from) {
      dpi::RescaleChildren(dialog, from, to);
      HFONT oldFont = DialogFont(from), newFont = DialogFont(to);
      for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)) == oldFont) {
          SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(newFont), TRUE);
        }
      }
      SetPropA(dialog, kLayoutDpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(to)));
    }
    dpi::MoveToSuggested(dialog, lParam);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemovePropA(dialog, kLayoutDpiProperty);
    RemoveWindowSubclass(dialog, ScaleProc, kScaleSubclassId);
  }
  return DefSubclassProc(dialog, message, wParam, lParam);
}

// Windows 10 1703 and later re-lay out a per-monitor dialog on their own when
// its DPI changes (in the dialog manager's WM_DPICHANGED); this program's
// dialogs do it themselves, from their 96-DPI layout, so that is turned off
// where it exists.
void TurnOffSystemDialogScaling(HWND dialog) {
  using SetBehaviour = BOOL(WINAPI*)(HWND, int, int);
  // DDC_DISABLE_ALL, DDC_DISABLE_RESIZE and DDC_DISABLE_CONTROL_RELAYOUT (winuser.h
  // declares them only for Windows 10).
  constexpr int kDisableAll = 0x0001 | 0x0002 | 0x0004;
  static const auto set = [] {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    return user32 ? reinterpret_cast<SetBehaviour>(
                        reinterpret_cast<void*>(GetProcAddress(user32, "SetDialogDpiChangeBehavior")))
                  : nullptr;
  }();
  if (set) set(dialog, kDisableAll, kDisableAll);
}

// The DPI a window's controls are laid out for: a dialog's recorded one,
// else the window's own.
int LayoutDpi(HWND window) {
  INT_PTR recorded = reinterpret_cast<INT_PTR>(GetPropA(window, kLayoutDpiProperty));
  return recorded > 0 ? static_cast<int>(recorded) : dpi::Of(window);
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
  const int at = dpi::Of(dialog);
  if (!GetPropA(dialog, kLayoutDpiProperty)) {
    TurnOffSystemDialogScaling(dialog);
    SetWindowSubclass(dialog, ScaleProc, kScaleSubclassId, 0);
  }
  SetPropA(dialog, kLayoutDpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(at)));
  width = dpi::Scale(width, at);
  height = dpi::Scale(height, at);
  RECT area;
  HWND owner = GetWindow(dialog, GW_OWNER);
  if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &area)) {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(dialog, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT DialogFont(int dpi) {
  // One per DPI met, kept for the process: only the interface thread makes
  // dialogs, and a program sees a few DPIs at most.
  static std::map<int, HFONT> fonts;
  if (dpi <= 0) dpi = dpi::kDesignDpi;
  HFONT& font = fonts[dpi];
  if (!font) {
    font = CreateFontA(-MulDiv(9, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
  }
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HWND AddControl(HWND parent, const char* className, std::string_view text, DWORD style, int id, int x, int y,
                int width, int height, DWORD exStyle) {
  std::string t(text);
  const int at = LayoutDpi(parent);
  HWND control = CreateWindowExA(exStyle, className, t.c_str(), WS_CHILD | WS_VISIBLE | style, dpi::Scale(x, at),
                                 dpi::Scale(y, at), dpi::Scale(width, at), dpi::Scale(height, at), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                                 nullptr);
  if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont(at)), FALSE);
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
