/*
 * Finds the DPI of a window or the system and carries sizes, fonts, child windows and bitmaps from
 * one DPI to another. The newer user32 functions are looked up at run time, and where one is
 * absent the code falls back to an older call or to plain scaling. Fonts and bitmaps returned here
 * are new GDI objects that the caller must delete; the ones passed in are left as they were.
 */
#include "base/dpi.h"

namespace dpi {
namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForSystemFunction = UINT(WINAPI*)();
using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using MetricForDpiFunction = int(WINAPI*)(int, UINT);

// user32 is loaded for as long as the process runs; the look-up is cached.
template <class F>
F User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  if (!screen) return kDesignDpi;
  int value = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return value > 0 ? value : kDesignDpi;
}

// Adjusting an empty client rectangle leaves just the frame: {-8, -31, 8, 8} gives 16 by 39.
// `known` is false when the function is absent or fails.
SIZE Frame(DWORD style, DWORD exStyle, bool hasMenu, int dpi, bool& known) {
  static const auto adjust = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  RECT r = {0, 0, 0, 0};
  known = adjust && adjust(&r, style, hasMenu, exStyle, static_cast<UINT>(dpi));
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

int Of(HWND window) {
  static const auto forWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (forWindow && window) {
    UINT value = forWindow(window);
    if (value > 0) return static_cast<int>(value);
  }
  return System();
}

int System() {
  static const auto forSystem = User32Function<GetDpiForSystemFunction>("GetDpiForSystem");
  if (forSystem) {
    UINT value = forSystem();
    if (value > 0) return static_cast<int>(value);
  }
  return ScreenDpi();
}

// Only the client part scales; the frame is taken as Windows draws it at the target DPI. If a
// width of 422 has a frame of 16 at the design DPI and 22 at one half again as high, 406 becomes
// 609 and the result is 631, where scaling the whole would give 633.
SIZE OuterSize(DWORD style, DWORD exStyle, bool hasMenu, int outerWidth, int outerHeight, int dpi) {
  bool knownDesign = false, knownTarget = false;
  SIZE design = Frame(style, exStyle, hasMenu, kDesignDpi, knownDesign);
  SIZE target = Frame(style, exStyle, hasMenu, dpi, knownTarget);
  if (!knownDesign || !knownTarget) return SIZE{Scale(outerWidth, dpi), Scale(outerHeight, dpi)};
  return SIZE{Scale(outerWidth - design.cx, dpi) + target.cx, Scale(outerHeight - design.cy, dpi) + target.cy};
}

int Metric(int index, int dpi) {
  static const auto forDpi = User32Function<MetricForDpiFunction>("GetSystemMetricsForDpi");
  if (forDpi) return forDpi(index, static_cast<UINT>(dpi));
  return Rescale(GetSystemMetrics(index), System(), dpi);
}

HFONT GuiFont(int dpi) {
  LOGFONTA face = {};
  if (!GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face)) return nullptr;
  // A negative height asks for the character height without internal leading. Eight points at 144
  // DPI give -16.
  face.lfHeight = -MulDiv(8, dpi > 0 ? dpi : kDesignDpi, 72);
  face.lfWidth = 0;
  return CreateFontIndirectA(&face);
}

HFONT RescaledFont(HFONT font, int from, int to) {
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTA face = {};
  if (!GetObjectA(font, sizeof face, &face)) return nullptr;
  face.lfHeight = Rescale(face.lfHeight, from, to);
  face.lfWidth = Rescale(face.lfWidth, from, to);
  return CreateFontIndirectA(&face);
}

void RescaleChildren(HWND parent, int from, int to) {
  if (from == to) return;
  // Only direct children: a control's own children (a list's header) are
  // laid out by the control.
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    if (!GetWindowRect(child, &r)) continue;
    // SetWindowPos takes a child's position in its parent's client coordinates, while
    // GetWindowRect gives screen ones.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    int x = Rescale(r.left, from, to), y = Rescale(r.top, from, to);
    int width = Rescale(r.right - r.left, from, to), height = Rescale(r.bottom - r.top, from, to);
    SetWindowPos(child, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HBITMAP RescaledBitmap(HBITMAP bitmap, int from, int to) {
  BITMAP info = {};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return nullptr;
  return ResizedBitmap(bitmap, Rescale(info.bmWidth, from, to), Rescale(info.bmHeight, from, to));
}

HBITMAP ResizedBitmap(HBITMAP bitmap, int width, int height) {
  BITMAP info = {};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  HDC source = CreateCompatibleDC(screen), target = CreateCompatibleDC(screen);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with it would lose its colours.
  HBITMAP scaled = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  bool drawn = false;
  if (source && target && scaled) {
    HGDIOBJ oldSource = SelectObject(source, bitmap), oldTarget = SelectObject(target, scaled);
    // HALFTONE averages the source pixels each target pixel covers; the
    // brush origin must be set again after the mode changes.
    SetStretchBltMode(target, HALFTONE);
    SetBrushOrgEx(target, 0, 0, nullptr);
    drawn = StretchBlt(target, 0, 0, width, height, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY) != FALSE;
    // Both bitmaps must leave their DCs before the DCs go: DeleteObject fails on a bitmap that is
    // still selected.
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
  }
  if (source) DeleteDC(source);
  if (target) DeleteDC(target);
  if (!drawn && scaled) {
    DeleteObject(scaled);
    scaled = nullptr;
  }
  return scaled;
}

// `suggested` is the lParam of WM_DPICHANGED, a pointer to a window rectangle in screen
// coordinates.
void MoveToSuggested(HWND window, LPARAM suggested) {
  const RECT* r = reinterpret_cast<const RECT*>(suggested);
  if (!r) return;
  SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace dpi
