#include "app/picture_hover.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/app_messages.h"
#include "app/picture_drawing.h"
#include "app/picture_worker.h"
#include "app/skin_list_view.h"
#include "base/dpi.h"
#include "base/game_paths.h"
#include "base/program_paths.h"
#include "base/win_handles.h"

namespace picture_hover {
namespace {

constexpr UINT_PTR kSubclassId = 0x4D48;  // the list's subclass
// The list's property that finds its hover (comctl32 exports
// GetWindowSubclass by ordinal only).
constexpr char kListProperty[] = "MumianHover";
constexpr UINT_PTR kRestTimer = 1;

// Sizes at 96 DPI.
constexpr int kPadding = 6;
constexpr int kLineGap = 2;
constexpr int kCursorGapX = 12;
constexpr int kCursorGapY = 20;

// The state of one list's hover. Made by Attach, owned by the list's
// subclass and freed with the list; the popup points at it while it lives.
struct Hover {
  HWND list = nullptr;
  HWND popup = nullptr;
  bool tracking = false;       // TrackMouseEvent asked for WM_MOUSELEAVE
  POINT lastMove = {-1, -1};   // list client coordinates
  int row = -1;                // the row the popup shows or waits for
  bool waiting = false;        // asked the worker, no answer yet
  uint32_t ticket = 0;         // of the last question; older answers are dropped
  LARGE_INTEGER askedAt = {};  // when the rest ended (performance counter)
  std::string name, hero;
  bool hasAnswer = false;      // `picture` (or the neutral picture when empty) is what to draw
  thumbnail_cache_index::Thumbnail picture;
  int dpi = dpi::kDesignDpi;
  win::UniqueGdiObject<HFONT> font;
  int fontDpi = 0;
  int lineHeight = 0;  // of `font`
};

Hover* FromPopup(HWND popup) { return reinterpret_cast<Hover*>(GetWindowLongPtrA(popup, GWLP_USERDATA)); }

int Side(const Hover& h) { return dpi::Scale(kThumbnailSide, h.dpi); }

// The texts' font at the hover's DPI, made again only when the DPI changed.
HFONT Font(Hover& h) {
  if (!h.font || h.fontDpi != h.dpi) {
    h.font = win::UniqueGdiObject<HFONT>(dpi::GuiFont(h.dpi));
    h.fontDpi = h.dpi;
    HDC dc = GetDC(h.popup);
    HGDIOBJ old = SelectObject(dc, h.font.get());
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(h.popup, dc);
    h.lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : dpi::Scale(13, h.dpi);
  }
  return h.font.get();
}

int LineHeight(Hover& h) {
  Font(h);
  return h.lineHeight;
}

SIZE PopupSize(Hover& h) {
  const int pad = dpi::Scale(kPadding, h.dpi);
  const int border = 2;  // WS_BORDER, one pixel each side
  return {Side(h) + 2 * pad + border,
          Side(h) + 2 * pad + 2 * LineHeight(h) + 2 * dpi::Scale(kLineGap, h.dpi) + border};
}

// The row under a point of the list's client area, or -1.
int RowAt(HWND list, POINT at) {
  LVHITTESTINFO hit = {};
  hit.pt = at;
  int row = static_cast<int>(SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return (hit.flags & LVHT_ONITEM) ? row : -1;
}

// Hides the popup and forgets the row; an answer on its way is dropped.
void Stop(Hover& h) {
  if (!h.popup) return;
  KillTimer(h.popup, kRestTimer);
  if (IsWindowVisible(h.popup)) ShowWindow(h.popup, SW_HIDE);
  RemovePropA(h.popup, kShownProperty);
  h.row = -1;
  h.waiting = false;
  h.hasAnswer = false;
  h.picture = {};
  ++h.ticket;
}

void StartRest(Hover& h) {
  if (h.popup) SetTimer(h.popup, kRestTimer, kRestMs, nullptr);
}

// Shows the popup beside the cursor, inside the work area of its monitor:
// below and to the right, or above when there is no room below.
void ShowPopup(Hover& h) {
  const SIZE size = PopupSize(h);
  POINT cursor;
  GetCursorPos(&cursor);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  int x = cursor.x + dpi::Scale(kCursorGapX, h.dpi);
  int y = cursor.y + dpi::Scale(kCursorGapY, h.dpi);
  if (x + size.cx > work.right) x = std::max<int>(work.left, work.right - size.cx);
  if (y + size.cy > work.bottom) y = std::max<int>(work.top, cursor.y - size.cy - dpi::Scale(4, h.dpi));
  // Its text is the package's name: what the player sees, and what a test
  // driver in another process can read.
  SetWindowTextA(h.popup, h.name.c_str());
  SetWindowPos(h.popup, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(h.popup, nullptr, FALSE);
  UpdateWindow(h.popup);
}

// The rest on a row has ended: ask for its thumbnail.
void OnRest(Hover& h) {
  KillTimer(h.popup, kRestTimer);
  POINT cursor;
  GetCursorPos(&cursor);
  if (WindowFromPoint(cursor) != h.list) return;
  POINT at = cursor;
  ScreenToClient(h.list, &at);
  const int row = RowAt(h.list, at);
  if (row < 0) return;
  const std::string name = skin_list::CellText(h.list, row, skin_list::kFileName);
  if (name.empty()) return;
  h.name = name;
  h.hero = skin_list::CellText(h.list, row, skin_list::kHero);
  h.row = row;
  h.waiting = true;
  h.hasAnswer = false;
  h.picture = {};
  h.dpi = dpi::Of(h.list);
  QueryPerformanceCounter(&h.askedAt);
  RemovePropA(h.popup, kShownProperty);
  picture_worker::AskThumbnail(game_paths::SkinPath(paths::GameFolder(), name), static_cast<uint32_t>(Side(h)),
                               h.popup, ++h.ticket);
  // Shown at once with its texts, the picture following: the window is
  // put on screen while the worker reads, and the picture then costs only
  // its drawing.
  ShowPopup(h);
}

void OnThumbnailReady(Hover& h, uint32_t ticket, picture_worker::ThumbnailAnswer* answer) {
  std::unique_ptr<picture_worker::ThumbnailAnswer> owned(answer);
  if (ticket != h.ticket || !h.waiting) return;
  h.waiting = false;
  h.hasAnswer = true;
  // A package that could not be read shows the neutral picture as well:
  // never an empty frame.
  if (owned->readable) h.picture = std::move(owned->thumbnail);
  InvalidateRect(h.popup, nullptr, FALSE);
  UpdateWindow(h.popup);
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  const LONGLONG micros = (now.QuadPart - h.askedAt.QuadPart) * 1000000 / frequency.QuadPart;
  SetPropA(h.popup, kShownProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(micros + 1)));
}

void OnPaint(Hover& h) {
  PAINTSTRUCT paint;
  HDC target = BeginPaint(h.popup, &paint);
  RECT client;
  GetClientRect(h.popup, &client);
  // Drawn off screen and put up at once: no flicker of the frame before
  // the picture.
  HDC dc = CreateCompatibleDC(target);
  win::UniqueBitmap canvas(CreateCompatibleBitmap(target, client.right, client.bottom));
  HGDIOBJ oldBitmap = SelectObject(dc, canvas.get());
  FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
  const int pad = dpi::Scale(kPadding, h.dpi);
  const int side = Side(h);
  const RECT box = {pad, pad, pad + side, pad + side};
  if (h.hasAnswer && h.picture.width > 0) {
    picture_drawing::Draw(dc, box, h.picture.width, h.picture.height, h.picture.bgra);
  } else if (h.hasAnswer) {
    picture_drawing::DrawNeutral(dc, box, h.hero, h.dpi);
  } else {
    win::UniqueGdiObject<HBRUSH> waiting(CreateSolidBrush(picture_drawing::kBackground));
    FillRect(dc, &box, waiting.get());
  }
  HGDIOBJ oldFont = SelectObject(dc, Font(h));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  const int line = LineHeight(h);
  const int gap = dpi::Scale(kLineGap, h.dpi);
  RECT nameLine = {pad, box.bottom + gap, client.right - pad, box.bottom + gap + line};
  RECT heroLine = {pad, nameLine.bottom + gap, client.right - pad, nameLine.bottom + gap + line};
  constexpr UINT kLine = DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  DrawTextA(dc, h.name.c_str(), static_cast<int>(h.name.size()), &nameLine, kLine);
  DrawTextA(dc, h.hero.c_str(), static_cast<int>(h.hero.size()), &heroLine, kLine);
  SelectObject(dc, oldFont);
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  EndPaint(h.popup, &paint);
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Hover* h = FromPopup(hwnd);
  switch (message) {
    case WM_NCHITTEST:
      // The mouse goes through it to whatever lies below.
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ACTIVATEAPP:
      // Another program came to the front: a topmost popup must not stay
      // over it.
      if (!wParam && h) Stop(*h);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (!h) break;
      OnPaint(*h);
      return 0;
    case WM_TIMER:
      if (!h) break;
      if (wParam == kRestTimer) OnRest(*h);
      return 0;
    case msg::kThumbnailReady:
      if (h) {
        OnThumbnailReady(*h, static_cast<uint32_t>(wParam), reinterpret_cast<picture_worker::ThumbnailAnswer*>(lParam));
      } else {
        delete reinterpret_cast<picture_worker::ThumbnailAnswer*>(lParam);
      }
      return 0;
    case WM_NCDESTROY:
      RemovePropA(hwnd, kShownProperty);
      if (h) h->popup = nullptr;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void OnMouseMove(Hover& h, POINT at) {
  if (!h.tracking) {
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, h.list, 0};
    h.tracking = TrackMouseEvent(&track) != FALSE;
  }
  // Windows repeats a move where the mouse stands (after a scroll, a
  // window shown over it): no move, no new rest.
  if (at.x == h.lastMove.x && at.y == h.lastMove.y) return;
  h.lastMove = at;
  // Within the row it shows, the popup stays, as a tooltip does.
  if (h.row != -1 && RowAt(h.list, at) == h.row) return;
  Stop(h);
  StartRest(h);
}

LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  Hover& h = *reinterpret_cast<Hover*>(data);
  switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(h, {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      break;
    case WM_MOUSELEAVE:
      h.tracking = false;
      h.lastMove = {-1, -1};
      Stop(h);
      break;
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
      // Another row lies under the mouse now: a new rest shows it.
      Stop(h);
      StartRest(h);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_CONTEXTMENU:
      Stop(h);
      break;
    case WM_NCDESTROY: {
      RemoveWindowSubclass(list, ListProc, kSubclassId);
      RemovePropA(list, kListProperty);
      if (h.popup) {
        SetWindowLongPtrA(h.popup, GWLP_USERDATA, 0);
        DestroyWindow(h.popup);
      }
      delete &h;
      return DefSubclassProc(list, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

bool RegisterPopupClass(HINSTANCE instance) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_DROPSHADOW;
  wc.lpfnWndProc = PopupProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.lpszClassName = kClassName;
  return RegisterClassExA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

void Attach(HWND list) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(list, GWLP_HINSTANCE));
  if (!RegisterPopupClass(instance)) return;
  auto h = std::make_unique<Hover>();
  h->list = list;
  h->dpi = dpi::Of(list);
  h->popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName, "", WS_POPUP | WS_BORDER,
                             0, 0, 0, 0, GetAncestor(list, GA_ROOT), nullptr, instance, nullptr);
  if (!h->popup) return;
  SetWindowLongPtrA(h->popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(h.get()));
  if (!SetPropA(list, kListProperty, h.get()) ||
      !SetWindowSubclass(list, ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(h.get()))) {
    RemovePropA(list, kListProperty);
    DestroyWindow(h->popup);
    return;
  }
  h.release();  // the subclass owns it now
}

void Hide(HWND list) {
  if (auto* h = static_cast<Hover*>(GetPropA(list, kListProperty))) Stop(*h);
}

}  // namespace picture_hover
