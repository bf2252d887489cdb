// The interface skin engine: a library with no runtime of its own, mapped by
// the program from memory (so its entry point gets instance 0 and the system
// knows no module for it). SkinH_AttachRes reads a skin description and from
// then on draws the program's windows in one flat, light look:
//   - windows and dialogs: background and the colours of their controls
//     (WM_CTLCOLOR*), menu backgrounds;
//   - push buttons, list-view headers and status bars: painted here;
//   - list views: colours, alternate rows and selection through custom draw;
//   - edit boxes and list views: a flat one-pixel border instead of the 3D edge.
// New windows are caught by a CBT hook on the attaching thread; windows of
// other threads of the process (message boxes of workers) by a window-event
// hook, which also puts a CBT hook on their thread.
//
// The engine must never take the program down: it checks every handle, and
// when anything it needs fails it leaves the window to the system's look.
#include <windows.h>
#include <commctrl.h>

#include "theme/engine/theme_description.h"

namespace {

using theme_engine::Palette;

enum Role { kNone, kContainer, kPushButton, kListView, kHeader, kStatusBar, kEdge };

// Attached to each skinned window through a property.
struct Skinned {
  WNDPROC original;
  BOOL unicode;
  int role;
  BOOL hot;
};

const char kProperty[] = "MumianSkinEngine";
constexpr int kMaxThreads = 64;

// Written once by SkinH_AttachRes before any hook exists, read-only after.
Palette g_palette;
int g_radius;
UINT(WINAPI* g_dpiForWindow)(HWND);  // nullptr before Windows 10 1607
HBRUSH g_windowBrush;
HBRUSH g_editBrush;
HBRUSH g_menuBrush;
bool g_attached;
// Hooked threads; changed only on the attaching thread.
DWORD g_threadIds[kMaxThreads];
HHOOK g_threadHooks[kMaxThreads];
int g_threadCount;
HWINEVENTHOOK g_eventHook;
CRITICAL_SECTION g_subclassLock;

LRESULT CALLBACK SkinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// --- small helpers -----------------------------------------------------------

bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

bool HasClass(HWND hwnd, const char* name) {
  char cls[64];
  if (!hwnd || !GetClassNameA(hwnd, cls, sizeof cls)) return false;
  return SameText(cls, name);
}

Skinned* From(HWND hwnd) { return static_cast<Skinned*>(GetPropA(hwnd, kProperty)); }

LRESULT CallOriginal(const Skinned* s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return s->unicode ? CallWindowProcW(s->original, hwnd, message, wParam, lParam)
                    : CallWindowProcA(s->original, hwnd, message, wParam, lParam);
}

LONG_PTR SetProc(HWND hwnd, BOOL unicode, LONG_PTR proc) {
  return unicode ? SetWindowLongPtrW(hwnd, GWLP_WNDPROC, proc) : SetWindowLongPtrA(hwnd, GWLP_WNDPROC, proc);
}

LONG_PTR GetProc(HWND hwnd, BOOL unicode) {
  return unicode ? GetWindowLongPtrW(hwnd, GWLP_WNDPROC) : GetWindowLongPtrA(hwnd, GWLP_WNDPROC);
}

// A brush that a window procedure returns when it leaves the colours to the system.
bool IsSystemBrush(LRESULT brush) {
  if (brush == 0 || brush == COLOR_BTNFACE + 1 || brush == COLOR_WINDOW + 1) return true;
  auto b = reinterpret_cast<HBRUSH>(brush);
  return b == GetSysColorBrush(COLOR_BTNFACE) || b == GetSysColorBrush(COLOR_WINDOW);
}

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  if (!pen) return;
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Pixels of the look (corner radius, insets, the sort arrow) are designed at
// 96 DPI and drawn at the DPI of the window they are drawn in. GetDpiForWindow
// is looked up at attach time: Windows before 10 has one DPI for the system.
int DpiOf(HWND hwnd) {
  if (g_dpiForWindow) {
    UINT dpi = g_dpiForWindow(hwnd);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  int dpi = 96;
  if (HDC screen = GetDC(nullptr)) {
    dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
  }
  return dpi > 0 ? dpi : 96;
}

// `value` pixels at 96 DPI, at `dpi`.
int Px(int value, int dpi) { return dpi == 96 ? value : MulDiv(value, dpi, 96); }

HFONT FontOf(HWND hwnd) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Painting goes through an off-screen bitmap, so the control never shows
// half-drawn states.
struct Buffer {
  HDC target = nullptr, dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr, oldFont = nullptr;
  RECT rect = {};
};

bool BeginBuffer(HDC target, const RECT& rect, HFONT font, Buffer& b) {
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return false;
  b.target = target;
  b.rect = rect;
  b.dc = CreateCompatibleDC(target);
  b.bitmap = b.dc ? CreateCompatibleBitmap(target, w, h) : nullptr;
  if (!b.bitmap) {
    if (b.dc) DeleteDC(b.dc);
    return false;
  }
  b.oldBitmap = SelectObject(b.dc, b.bitmap);
  b.oldFont = SelectObject(b.dc, font);
  SetBkMode(b.dc, TRANSPARENT);
  return true;
}

void EndBuffer(Buffer& b) {
  BitBlt(b.target, b.rect.left, b.rect.top, b.rect.right - b.rect.left, b.rect.bottom - b.rect.top, b.dc, 0, 0,
         SRCCOPY);
  SelectObject(b.dc, b.oldFont);
  SelectObject(b.dc, b.oldBitmap);
  DeleteObject(b.bitmap);
  DeleteDC(b.dc);
}

// A window's text in a heap buffer; nullptr when it cannot be had.
wchar_t* WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  if (n < 0 || n > 4096) return nullptr;
  auto* text = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(wchar_t) * (n + 1)));
  if (text) GetWindowTextW(hwnd, text, n + 1);
  return text;
}

void FreeText(wchar_t* text) {
  if (text) HeapFree(GetProcessHeap(), 0, text);
}

// --- push buttons --------------------------------------------------------------

bool IsPushButton(HWND hwnd) {
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  LONG type = style & BS_TYPEMASK;
  return (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && !(style & (BS_BITMAP | BS_ICON));
}

void PaintButton(HWND hwnd, const Skinned* s, HDC target) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  Buffer b;
  if (!BeginBuffer(target, rc, FontOf(hwnd), b)) return;
  HDC dc = b.dc;
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  bool pressed = (SendMessageW(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  bool focused = GetFocus() == hwnd;
  const Palette& p = g_palette;
  const int dpi = DpiOf(hwnd);
  const int radius = Px(g_radius, dpi);

  COLORREF face, edge, text;
  if (!enabled) {
    face = p.window;
    edge = p.border;
    text = p.mutedText;
  } else if (isDefault) {
    face = pressed ? p.accentPressed : (s->hot ? p.accentHover : p.accent);
    edge = face;
    text = p.accentText;
  } else {
    face = pressed ? p.buttonPressed : (s->hot ? p.buttonHover : p.button);
    edge = (focused || s->hot) ? p.accent : p.border;
    text = p.buttonText;
  }
  FillColour(dc, rc, p.window);
  HPEN pen = CreatePen(PS_SOLID, 1, edge);
  HBRUSH brush = CreateSolidBrush(face);
  if (pen && brush) {
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, 2 * radius, 2 * radius);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
  }
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
  if (focused && isDefault && enabled) {
    RECT inner = rc;
    InflateRect(&inner, -Px(2, dpi), -Px(2, dpi));
    HPEN ring = CreatePen(PS_SOLID, 1, p.accentText);
    if (ring) {
      HGDIOBJ oldPen = SelectObject(dc, ring), oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
      RoundRect(dc, inner.left, inner.top, inner.right, inner.bottom, 2 * radius, 2 * radius);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(ring);
    }
  }
  if (wchar_t* caption = WindowText(hwnd)) {
    SetTextColor(dc, text);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
    RECT tr = rc;
    InflateRect(&tr, -Px(4, dpi), 0);
    DrawTextW(dc, caption, -1, &tr, format);
    FreeText(caption);
  }
  EndBuffer(b);
}

// The button's own procedure draws directly on some state changes; draw
// over it at once.
bool ButtonRepaintsAfter(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CAPTURECHANGED:
    case WM_UPDATEUISTATE:
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case BM_SETCHECK:
      return true;
    default:
      return false;
  }
}

LRESULT ButtonProc(Skinned* s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsPushButton(hwnd)) return CallOriginal(s, hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) PaintButton(hwnd, s, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintButton(hwnd, s, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE:
      if (!s->hot) {
        s->hot = TRUE;
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      s->hot = FALSE;
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    default:
      break;
  }
  LRESULT result = CallOriginal(s, hwnd, message, wParam, lParam);
  if (ButtonRepaintsAfter(message) && IsWindowVisible(hwnd)) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE);
  }
  return result;
}

// --- list-view header ------------------------------------------------------

void PaintHeader(HWND hwnd, HDC target) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  Buffer b;
  if (!BeginBuffer(target, rc, FontOf(hwnd), b)) return;
  HDC dc = b.dc;
  const Palette& p = g_palette;
  const int dpi = DpiOf(hwnd);
  FillColour(dc, rc, p.header);
  SetTextColor(dc, p.headerText);
  int count = static_cast<int>(SendMessageW(hwnd, HDM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count && i < 256; ++i) {
    RECT ir;
    if (!SendMessageW(hwnd, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&ir))) continue;
    wchar_t text[260] = {};
    HDITEMW item = {};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = text;
    item.cchTextMax = 259;
    if (!SendMessageW(hwnd, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item))) continue;
    // Narrow columns such as a number column need their few pixels.
    RECT tr = ir;
    tr.left += Px(4, dpi);
    tr.right -= Px(3, dpi);
    if (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
      // A small triangle at the right end of the column.
      const int half = Px(4, dpi), rise = Px(2, dpi);
      int cx = tr.right - half, cy = (ir.top + ir.bottom) / 2;
      POINT up[3] = {{cx - half, cy + rise}, {cx + half, cy + rise}, {cx, cy - rise}};
      POINT down[3] = {{cx - half, cy - rise}, {cx + half, cy - rise}, {cx, cy + rise}};
      HBRUSH arrow = CreateSolidBrush(p.headerText);
      if (arrow) {
        HGDIOBJ oldBrush = SelectObject(dc, arrow), oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, (item.fmt & HDF_SORTUP) ? up : down, 3);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(arrow);
      }
      tr.right -= Px(14, dpi);
    }
    UINT align = (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                 : (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                              : DT_LEFT;
    DrawTextW(dc, text, -1, &tr, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    Line(dc, ir.right - 1, ir.top + Px(5, dpi), ir.right - 1, ir.bottom - Px(5, dpi), p.border);
  }
  Line(dc, rc.left, rc.bottom - 1, rc.right, rc.bottom - 1, p.border);
  EndBuffer(b);
}

LRESULT HeaderProc(Skinned* s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) PaintHeader(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintHeader(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  LRESULT result = CallOriginal(s, hwnd, message, wParam, lParam);
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_CAPTURECHANGED ||
      message == WM_MOUSELEAVE) {
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  return result;
}

// --- status bar -------------------------------------------------------------

bool PaintStatusBar(HWND hwnd, HDC target) {
  if (SendMessageW(hwnd, SB_ISSIMPLE, 0, 0)) return false;
  RECT rc;
  GetClientRect(hwnd, &rc);
  Buffer b;
  if (!BeginBuffer(target, rc, FontOf(hwnd), b)) return true;
  HDC dc = b.dc;
  const Palette& p = g_palette;
  const int dpi = DpiOf(hwnd);
  FillColour(dc, rc, p.status);
  SetTextColor(dc, p.statusText);
  int edges[32] = {};
  int parts = static_cast<int>(SendMessageW(hwnd, SB_GETPARTS, 32, reinterpret_cast<LPARAM>(edges)));
  int left = 0;
  for (int i = 0; i < parts && i < 32; ++i) {
    int right = (edges[i] < 0 || i == parts - 1) ? rc.right : edges[i];
    LRESULT info = SendMessageW(hwnd, SB_GETTEXTLENGTHW, i, 0);
    int length = LOWORD(info);
    if (!(HIWORD(info) & SBT_OWNERDRAW)) {
      auto* text = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(wchar_t) * (length + 1)));
      if (text) {
        SendMessageW(hwnd, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(text));
        text[length] = 0;
        RECT tr = {left + Px(8, dpi), rc.top, right - Px(8, dpi), rc.bottom};
        DrawTextW(dc, text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        HeapFree(GetProcessHeap(), 0, text);
      }
    }
    if (i < parts - 1) Line(dc, right, rc.top + Px(4, dpi), right, rc.bottom - Px(4, dpi), p.accentHover);
    left = right;
  }
  EndBuffer(b);
  return true;
}

LRESULT StatusBarProc(Skinned* s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      if (SendMessageW(hwnd, SB_ISSIMPLE, 0, 0)) break;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) PaintStatusBar(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      if (!SendMessageW(hwnd, SB_ISSIMPLE, 0, 0)) return 1;
      break;
    default:
      break;
  }
  return CallOriginal(s, hwnd, message, wParam, lParam);
}

// --- flat borders -----------------------------------------------------------

// Replaces the sunken two-pixel client edge by a one-pixel line.
void DrawFlatEdge(HWND hwnd, COLORREF line, COLORREF inside) {
  if (!(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  OffsetRect(&r, -r.left, -r.top);
  HBRUSH outer = CreateSolidBrush(line), inner = CreateSolidBrush(inside);
  if (outer && inner) {
    FrameRect(dc, &r, outer);
    InflateRect(&r, -1, -1);
    FrameRect(dc, &r, inner);
  }
  if (outer) DeleteObject(outer);
  if (inner) DeleteObject(inner);
  ReleaseDC(hwnd, dc);
}

LRESULT EdgeProc(Skinned* s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CallOriginal(s, hwnd, message, wParam, lParam);
  bool list = s->role == kListView;
  switch (message) {
    case WM_NCPAINT:
      DrawFlatEdge(hwnd, (!list && GetFocus() == hwnd) ? g_palette.accent : g_palette.border,
                   list ? g_palette.list : g_palette.edit);
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      if (!list) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      break;
    case WM_CREATE:
      if (list && result != -1) {
        SendMessageW(hwnd, LVM_SETBKCOLOR, 0, g_palette.list);
        SendMessageW(hwnd, LVM_SETTEXTBKCOLOR, 0, g_palette.list);
        SendMessageW(hwnd, LVM_SETTEXTCOLOR, 0, g_palette.listText);
      }
      break;
    default:
      break;
  }
  return result;
}

// --- windows and dialogs ------------------------------------------------------

void SkinMenu(HMENU menu, bool withSubmenus) {
  if (!menu || !IsMenu(menu)) return;
  MENUINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = MIM_BACKGROUND | (withSubmenus ? MIM_APPLYTOSUBMENUS : 0);
  info.hbrBack = g_menuBrush;
  SetMenuInfo(menu, &info);
}

void SkinMenuBar(HWND hwnd) {
  if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) return;
  HMENU bar = GetMenu(hwnd);
  if (!bar) return;
  SkinMenu(bar, true);
  DrawMenuBar(hwnd);
}

// Rows alternate in colour and the selection takes the skin's colours; a
// parent that draws the list itself keeps its own drawing.
LRESULT ListCustomDraw(Skinned* s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
  LRESULT result = CallOriginal(s, hwnd, message, wParam, lParam);
  if (result != CDRF_DODEFAULT) return result;
  const Palette& p = g_palette;
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      auto item = static_cast<int>(draw->nmcd.dwItemSpec);
      bool selected = SendMessageW(draw->nmcd.hdr.hwndFrom, LVM_GETITEMSTATE, item, LVIS_SELECTED) & LVIS_SELECTED;
      if (selected) {
        draw->nmcd.uItemState &= ~(CDIS_SELECTED | CDIS_FOCUS);
        draw->clrText = p.selectionText;
        draw->clrTextBk = p.selection;
      } else {
        draw->clrText = p.listText;
        draw->clrTextBk = (item % 2) ? p.listAlternate : p.list;
      }
      return CDRF_NEWFONT;
    }
    default:
      return result;
  }
}

LRESULT ControlColour(Skinned* s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CallOriginal(s, hwnd, message, wParam, lParam);
  if (!IsSystemBrush(result)) return result;  // the window chose its own colours
  auto dc = reinterpret_cast<HDC>(wParam);
  bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, field ? g_palette.editText : g_palette.text);
  SetBkColor(dc, field ? g_palette.edit : g_palette.window);
  return reinterpret_cast<LRESULT>(field ? g_editBrush : g_windowBrush);
}

LRESULT ContainerProc(Skinned* s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, g_windowBrush);
      return 1;
    }
    case WM_CTLCOLORDLG:
      return reinterpret_cast<LRESULT>(g_windowBrush);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return ControlColour(s, hwnd, message, wParam, lParam);
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header && header->code == static_cast<UINT>(NM_CUSTOMDRAW) && HasClass(header->hwndFrom, "SysListView32")) {
        return ListCustomDraw(s, hwnd, message, wParam, lParam);
      }
      break;
    }
    case WM_INITMENUPOPUP: {
      LRESULT result = CallOriginal(s, hwnd, message, wParam, lParam);
      SkinMenu(reinterpret_cast<HMENU>(wParam), false);
      return result;
    }
    case WM_CREATE: {
      LRESULT result = CallOriginal(s, hwnd, message, wParam, lParam);
      if (result != -1 && IsWindow(hwnd)) SkinMenuBar(hwnd);
      return result;
    }
    default:
      break;
  }
  return CallOriginal(s, hwnd, message, wParam, lParam);
}

// --- subclassing ----------------------------------------------------------------

void Unsubclass(HWND hwnd, Skinned* s) {
  RemovePropA(hwnd, kProperty);
  if (GetProc(hwnd, s->unicode) == reinterpret_cast<LONG_PTR>(SkinProc)) {
    SetProc(hwnd, s->unicode, reinterpret_cast<LONG_PTR>(s->original));
  }
}

LRESULT CALLBACK SkinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Skinned* s = From(hwnd);
  if (!s || !s->original) {
    return IsWindowUnicode(hwnd) ? DefWindowProcW(hwnd, message, wParam, lParam)
                                 : DefWindowProcA(hwnd, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    Unsubclass(hwnd, s);
    LRESULT result = CallOriginal(s, hwnd, message, wParam, lParam);
    HeapFree(GetProcessHeap(), 0, s);
    return result;
  }
  switch (s->role) {
    case kContainer:
      return ContainerProc(s, hwnd, message, wParam, lParam);
    case kPushButton:
      return ButtonProc(s, hwnd, message, wParam, lParam);
    case kHeader:
      return HeaderProc(s, hwnd, message, wParam, lParam);
    case kStatusBar:
      return StatusBarProc(s, hwnd, message, wParam, lParam);
    case kListView:
    case kEdge:
      return EdgeProc(s, hwnd, message, wParam, lParam);
    default:
      return CallOriginal(s, hwnd, message, wParam, lParam);
  }
}

// Windows whose class paints the system's face colour are ours to paint.
bool HasFaceBackground(HWND hwnd) {
  auto brush = static_cast<LRESULT>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
  return brush == COLOR_BTNFACE + 1 || (brush != 0 && reinterpret_cast<HBRUSH>(brush) == GetSysColorBrush(COLOR_BTNFACE));
}

int RoleOf(HWND hwnd) {
  char cls[64];
  if (!GetClassNameA(hwnd, cls, sizeof cls)) return kNone;
  if (SameText(cls, "Button")) return IsPushButton(hwnd) ? kPushButton : kNone;
  if (SameText(cls, "SysListView32")) return kListView;
  if (SameText(cls, "SysHeader32")) return kHeader;
  if (SameText(cls, "msctls_statusbar32")) return kStatusBar;
  if (SameText(cls, "Edit") || SameText(cls, "ListBox")) return kEdge;
  if (SameText(cls, "#32770")) return kContainer;
  // Other system classes (menus, tool tips, input method windows) keep their look.
  if (cls[0] == '#' || SameText(cls, "IME") || SameText(cls, "Static") || SameText(cls, "tooltips_class32")) {
    return kNone;
  }
  return HasFaceBackground(hwnd) ? kContainer : kNone;
}

// `existing`: the window has been created already (not caught by the hook).
void SkinWindow(HWND hwnd, bool existing) {
  if (!hwnd || GetAncestor(hwnd, GA_PARENT) == nullptr) return;
  EnterCriticalSection(&g_subclassLock);
  int role = From(hwnd) ? kNone : RoleOf(hwnd);
  Skinned* s = nullptr;
  if (role != kNone) s = static_cast<Skinned*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Skinned)));
  if (s) {
    s->role = role;
    s->unicode = IsWindowUnicode(hwnd);
    s->original = reinterpret_cast<WNDPROC>(GetProc(hwnd, s->unicode));
    if (!s->original || !SetPropA(hwnd, kProperty, s)) {
      HeapFree(GetProcessHeap(), 0, s);
      s = nullptr;
    } else {
      LONG_PTR previous = SetProc(hwnd, s->unicode, reinterpret_cast<LONG_PTR>(SkinProc));
      if (!previous) {
        RemovePropA(hwnd, kProperty);
        HeapFree(GetProcessHeap(), 0, s);
        s = nullptr;
      } else {
        s->original = reinterpret_cast<WNDPROC>(previous);
      }
    }
  }
  LeaveCriticalSection(&g_subclassLock);
  if (!s || !existing) return;
  // What WM_CREATE would have set up.
  if (role == kListView) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(hwnd, LVM_SETBKCOLOR, 0, g_palette.list, SMTO_ABORTIFHUNG, 500, &ignored);
    SendMessageTimeoutW(hwnd, LVM_SETTEXTBKCOLOR, 0, g_palette.list, SMTO_ABORTIFHUNG, 500, &ignored);
    SendMessageTimeoutW(hwnd, LVM_SETTEXTCOLOR, 0, g_palette.listText, SMTO_ABORTIFHUNG, 500, &ignored);
  } else if (role == kContainer) {
    SkinMenuBar(hwnd);
  }
}

BOOL CALLBACK SkinChild(HWND hwnd, LPARAM) {
  SkinWindow(hwnd, true);
  return TRUE;
}

BOOL CALLBACK SkinTopLevel(HWND hwnd, LPARAM) {
  SkinWindow(hwnd, true);
  EnumChildWindows(hwnd, SkinChild, 0);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && g_attached) {
    auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
    if (create && create->lpcs && create->lpcs->hwndParent != HWND_MESSAGE) {
      SkinWindow(reinterpret_cast<HWND>(wParam), false);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool ThreadHooked(DWORD thread) {
  for (int i = 0; i < g_threadCount; ++i) {
    if (g_threadIds[i] == thread) return true;
  }
  return false;
}

// Workers come and go: the places of threads that have ended are reused.
void ForgetEndedThreads() {
  int kept = 0;
  for (int i = 0; i < g_threadCount; ++i) {
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, g_threadIds[i]);
    bool running = thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
    if (thread) CloseHandle(thread);
    if (running) {
      g_threadIds[kept] = g_threadIds[i];
      g_threadHooks[kept] = g_threadHooks[i];
      ++kept;
    } else {
      UnhookWindowsHookEx(g_threadHooks[i]);
    }
  }
  g_threadCount = kept;
}

bool HookThread(DWORD thread) {
  if (ThreadHooked(thread)) return true;
  if (g_threadCount == kMaxThreads) ForgetEndedThreads();
  if (g_threadCount == kMaxThreads) return false;
  HHOOK hook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, thread);
  if (!hook) return false;
  g_threadIds[g_threadCount] = thread;
  g_threadHooks[g_threadCount] = hook;
  ++g_threadCount;
  return true;
}

// Runs on the attaching thread for windows that other threads of the
// process create (a worker's message box).
void CALLBACK OnWindowCreated(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD thread, DWORD) {
  if (object != OBJID_WINDOW || child != CHILDID_SELF || !hwnd || !IsWindow(hwnd)) return;
  HookThread(thread);
  if (From(hwnd)) return;
  SkinWindow(hwnd, true);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

bool CreateBrushes() {
  g_windowBrush = CreateSolidBrush(g_palette.window);
  g_editBrush = CreateSolidBrush(g_palette.edit);
  g_menuBrush = CreateSolidBrush(g_palette.menu);
  return g_windowBrush && g_editBrush && g_menuBrush;
}

BOOL CALLBACK RestoreChild(HWND hwnd, LPARAM) {
  if (Skinned* s = From(hwnd)) {
    Unsubclass(hwnd, s);
    HeapFree(GetProcessHeap(), 0, s);
  }
  return TRUE;
}

BOOL CALLBACK RestoreTopLevel(HWND hwnd, LPARAM lParam) {
  RestoreChild(hwnd, lParam);
  EnumChildWindows(hwnd, RestoreChild, 0);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

// When the library is released while attached, nothing may keep pointing
// into it: hooks go, and windows get their own procedures back.
void Detach() {
  if (!g_attached) return;
  g_attached = false;
  if (g_eventHook) UnhookWinEvent(g_eventHook);
  for (int i = 0; i < g_threadCount; ++i) {
    UnhookWindowsHookEx(g_threadHooks[i]);
    EnumThreadWindows(g_threadIds[i], RestoreTopLevel, 0);
  }
  g_threadCount = 0;
  DeleteCriticalSection(&g_subclassLock);
}

}  // namespace

extern "C" {

// The library's entry point. There is no runtime to start and nothing to do
// per thread.
BOOL WINAPI EngineEntry(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) Detach();
  return TRUE;
}

// Attaches the skin described by `data` to the calling thread's windows and
// to every window created in the process from then on. `hue` turns the
// palette's hue in degrees, `saturation` and `brightness` change them in
// percent. No password is used; the reserved arguments are ignored.
// Returns 1 when the skin is attached, 0 when the windows keep the system's look.
__declspec(dllexport) int WINAPI SkinH_AttachRes(const unsigned char* data, int size, const char* password, int hue,
                                                 int saturation, int brightness, int, int, int, int) {
  if (g_attached) return HookThread(GetCurrentThreadId()) ? 1 : 0;
  if (!data || size <= 0) return 0;
  theme_engine::SkinDescription skin;
  if (!theme_engine::ParseSkin(data, static_cast<size_t>(size), skin)) return 0;
  theme_engine::AdjustPalette(skin.palette, hue, saturation, brightness);
  g_palette = skin.palette;
  g_radius = skin.cornerRadius;
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    g_dpiForWindow = reinterpret_cast<UINT(WINAPI*)(HWND)>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
  }
  if (!CreateBrushes()) return 0;
  InitializeCriticalSection(&g_subclassLock);
  g_attached = true;
  if (!HookThread(GetCurrentThreadId())) {
    g_attached = false;
    DeleteCriticalSection(&g_subclassLock);
    return 0;
  }
  g_eventHook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, OnWindowCreated,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNTHREAD);
  EnumThreadWindows(GetCurrentThreadId(), SkinTopLevel, 0);
  return 1;
}

}  // extern "C"
