/*
 * Runs a single preview window that pages through the pictures of one package. Show makes the
 * window or takes the one that is open, and Open clears its state and sends the first question to
 * the picture worker. The answer comes back as a posted message to OnPreviewReady, which notes the
 * pictures that failed, keeps the decoded one and refreshes texts, buttons and picture. Arrow keys
 * and buttons go through Step, which asks again with the list from the first answer. The state is
 * shared by these functions on the window's thread and is freed in WM_NCDESTROY.
 */
#include "app/preview_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_messages.h"
#include "app/picture_drawing.h"
#include "app/picture_hover.h"
#include "app/picture_worker.h"
#include "app/skin_list_view.h"
#include "base/clipboard.h"
#include "base/dpi.h"
#include "base/game_paths.h"
#include "base/message_box.h"
#include "base/program_paths.h"
#include "base/win_handles.h"
#include "online/modal_dialog.h"
#include "resources/resource_ids.h"

namespace preview_window {
namespace {

// Sizes at 96 DPI, scaled to the window's DPI.
constexpr int kPadding = 8;
constexpr int kGap = 4;
constexpr int kPictureSide = 540;  // the picture's box when the window opens
constexpr int kLineHeight = 16;
constexpr int kButtonHeight = 24;
constexpr int kArrowWidth = 48;
constexpr int kCopyWidth = 84;
// Outer size, frame included. The buttons take 8 + 48 + 4 + 48 = 108 on the left and 84 + 8 = 92
// on the right, so at this width they do not meet.
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 300;

// Used both to create the window and to work out its outer size, which must agree. WS_CLIPCHILDREN
// keeps the window's own painting off the controls.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

constexpr char kReading[] = "正在读取…";
constexpr char kNoPicture[] = "这个皮肤包里没有可以显示的图片";

// State of the one preview window, attached to it through GWLP_USERDATA.
struct Preview {
  HWND hwnd = nullptr;
  HWND entryName = nullptr, pixelSize = nullptr, previous = nullptr, next = nullptr, copy = nullptr;
  int dpi = dpi::kDesignDpi;
  std::string path, name, hero;
  // Goes up with each question and is not reset when another package opens, so a late answer for
  // the package before does not match.
  uint32_t ticket = 0;
  bool waiting = false;                   // a question is out
  std::optional<size_t> aim;              // the first picture the question tries
  picture_worker::PictureList pictures;   // null until the first answer
  // As long as `pictures` once the first answer is in, and indexed alike.
  std::vector<bool> broken;               // pictures found not to decode
  std::optional<size_t> current;          // the picture shown
  // The pixels and texts of `current`; without meaning while that is empty.
  package_pictures::Image image;
  bool listed = false;                    // the first answer has come
};

// Null while no preview is open; WM_DESTROY clears it however the window came to close.
HWND g_window = nullptr;

// Null before WM_NCCREATE has attached the state and after WM_NCDESTROY has detached it.
Preview* From(HWND hwnd) { return reinterpret_cast<Preview*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

int S(const Preview& p, int value) { return dpi::Scale(value, p.dpi); }

// The picture's box in the client area, above the two lines and the buttons.
RECT PictureBox(const Preview& p) {
  RECT client;
  GetClientRect(p.hwnd, &client);
  // Must take off the same heights as Layout and SizeForMonitor. At 96 DPI a client height of 624
  // gives 624 - 8 - 24 - 40 - 4 = 548, one gap above the name line at 552.
  const int bottom = client.bottom - S(p, kPadding) - S(p, kButtonHeight) - 2 * (S(p, kGap) + S(p, kLineHeight)) -
                     S(p, kGap);
  // In a very small window the box becomes empty rather than inverted; OnPaint then draws nothing.
  return {S(p, kPadding), S(p, kPadding), std::max<LONG>(S(p, kPadding), client.right - S(p, kPadding)),
          std::max<LONG>(S(p, kPadding), bottom)};
}

// Stacks the controls upwards from the bottom edge, and the picture's box gets the rest. The
// controls must exist before this runs.
void Layout(Preview& p) {
  RECT client;
  GetClientRect(p.hwnd, &client);
  const int pad = S(p, kPadding), gap = S(p, kGap), line = S(p, kLineHeight), button = S(p, kButtonHeight);
  const int buttonsTop = client.bottom - pad - button;
  const int sizeTop = buttonsTop - gap - line;
  const int nameTop = sizeTop - gap - line;
  const int width = std::max<int>(client.right - 2 * pad, 0);
  HDWP moves = BeginDeferWindowPos(5);
  auto place = [&](HWND control, int x, int y, int w, int h) {
    // DeferWindowPos returns a new handle, or null when it fails. After a null the batch is lost,
    // so the remaining moves and the final call are skipped.
    if (moves) moves = DeferWindowPos(moves, control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(p.entryName, pad, nameTop, width, line);
  place(p.pixelSize, pad, sizeTop, width, line);
  place(p.previous, pad, buttonsTop, S(p, kArrowWidth), button);
  place(p.next, pad + S(p, kArrowWidth) + gap, buttonsTop, S(p, kArrowWidth), button);
  place(p.copy, client.right - pad - S(p, kCopyWidth), buttonsTop, S(p, kCopyWidth), button);
  if (moves) EndDeferWindowPos(moves);
  // The picture is centred and scaled to the box, so a new size changes the whole area, not just
  // the part uncovered.
  InvalidateRect(p.hwnd, nullptr, TRUE);
}

// Runs again after a DPI change, since the controls keep the font they were last given.
void SetFonts(Preview& p) {
  HFONT font = modal_dialog::DialogFont(p.dpi);
  for (HWND control : {p.entryName, p.pixelSize, p.previous, p.next, p.copy}) {
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

// The pictures before (step -1) or after (+1) `from` that are not known to
// fail, nearest first.
std::vector<size_t> Order(const Preview& p, size_t from, int step) {
  // With five pictures, index 2 broken and `from` 1, a step of +1 gives 3, 4 and a step of -1
  // gives 0. Empty when there is no list yet or nothing usable on that side.
  std::vector<size_t> order;
  if (!p.pictures) return order;
  const size_t n = p.pictures->size();
  if (step > 0) {
    for (size_t i = from + 1; i < n; ++i) {
      if (!p.broken[i]) order.push_back(i);
    }
  } else {
    // Tests before it decrements, so the unsigned index does not wrap: from 3 it visits 2, 1, 0,
    // and from 0 nothing.
    for (size_t i = from; i-- > 0;) {
      if (!p.broken[i]) order.push_back(i);
    }
  }
  return order;
}

// The texts under the picture and which buttons can be used.
void ShowState(Preview& p) {
  std::string entry, size;
  if (p.current) {
    entry = p.image.entryName;
    // Broken pictures are left out of both numbers. With five pictures, index 1 broken and index 3
    // shown, the text says 3 / 4. The total can shrink as more pictures turn out not to decode.
    size_t place = 0, count = 0;
    for (size_t i = 0; i < p.broken.size(); ++i) {
      if (p.broken[i]) continue;
      ++count;
      if (i <= *p.current) ++place;
    }
    char text[96];
    // The size given is that of the picture in the package, not of the possibly smaller decoded
    // copy.
    std::snprintf(text, sizeof text, "%u × %u 像素    %zu / %zu", p.image.sourceWidth, p.image.sourceHeight, place,
                  count);
    size = text;
  } else if (!p.listed) {
    entry = kReading;
  } else {
    // A package that could not be opened ends up here as well as one in which no picture decoded.
    entry = kNoPicture;
  }
  SetWindowTextA(p.entryName, entry.c_str());
  SetWindowTextA(p.pixelSize, size.c_str());
  // Judged from the picture shown, not from the one on its way. Before the first picture arrives
  // all three buttons are off.
  EnableWindow(p.previous, p.current && !Order(p, *p.current, -1).empty());
  EnableWindow(p.next, p.current && !Order(p, *p.current, +1).empty());
  EnableWindow(p.copy, p.current.has_value());
  // A button made unusable may have held the focus: the keys go to the window.
  if (GetFocus() && GetParent(GetFocus()) == p.hwnd) SetFocus(p.hwnd);
}

// An empty order goes with a null list: the worker then lists the package and tries its pictures
// from the start. The window does not wait; the answer arrives as msg::kPreviewReady.
void Ask(Preview& p, std::vector<size_t> order) {
  picture_worker::PreviewQuestion question;
  question.path = p.path;
  question.pictures = p.pictures;
  // Must be read before `order` is moved into the question below.
  p.aim = order.empty() ? std::nullopt : std::optional<size_t>(order.front());
  question.order = std::move(order);
  p.waiting = true;
  // The new ticket makes the answers to earlier questions stale.
  picture_worker::AskPreview(std::move(question), p.hwnd, ++p.ticket);
}

// ← (-1) and → (+1): from the picture asked for last when one is on its
// way, so that quick presses go as far as they were pressed.
void Step(Preview& p, int step) {
  if (!p.pictures) return;
  // With picture 2 shown, a first press of → aims at 3; a second press before the answer starts
  // from 3 and aims at 4.
  std::optional<size_t> from = p.waiting && p.aim ? p.aim : p.current;
  if (!from) return;
  std::vector<size_t> order = Order(p, *from, step);
  // At the end of the list nothing is asked, and a question already out keeps its ticket and its
  // answer.
  if (!order.empty()) Ask(p, std::move(order));
}

void Open(Preview& p, std::string path, std::string name, std::string hero) {
  p.path = std::move(path);
  p.name = std::move(name);
  p.hero = std::move(hero);
  // Has to be empty before Ask, which passes it on: a list left from the package before would make
  // the worker use its entries on the new path.
  p.pictures.reset();
  p.broken.clear();
  p.current.reset();
  p.image = {};
  p.listed = false;
  const std::string caption = "预览 - " + p.name;
  SetWindowTextA(p.hwnd, caption.c_str());
  Ask(p, {});
  // With nothing shown and nothing listed, this puts up the reading text and turns the buttons
  // off.
  ShowState(p);
  InvalidateRect(p.hwnd, nullptr, TRUE);
}

void OnPreviewReady(Preview& p, uint32_t ticket, picture_worker::PreviewAnswer* answer) {
  // The message carries a bare pointer that this function owns, so it is taken over first and
  // freed on the early return too.
  std::unique_ptr<picture_worker::PreviewAnswer> owned(answer);
  // What an earlier question found broken holds all the same.
  if (p.pictures && owned->pictures == p.pictures) {
    // The same shared list means the indices speak of the package open now. An answer for a
    // package opened before carries another list and is passed over.
    for (size_t i : owned->failed) {
      if (i < p.broken.size()) p.broken[i] = true;
    }
  }
  // From here on the answer may change what is shown, so it has to be the one to the latest
  // question.
  if (ticket != p.ticket) return;
  p.waiting = false;
  p.aim.reset();
  if (!p.listed) {
    p.listed = true;
    p.pictures = owned->pictures;
    // A package that could not be opened has no list, which leaves this empty too. The flags start
    // clear here, and the failures of this first answer are entered below because the check above
    // had no list to compare with.
    p.broken.assign(p.pictures ? p.pictures->size() : 0, false);
    for (size_t i : owned->failed) {
      if (i < p.broken.size()) p.broken[i] = true;
    }
  }
  // None of those tried decodes: the picture shown stays (or, with none
  // shown, the neutral picture).
  if (owned->shown) {
    // Index and pixels change together, as the texts, the painting and the copying read both.
    p.current = owned->shown;
    p.image = std::move(owned->image);
  }
  ShowState(p);
  RECT box = PictureBox(p);
  InvalidateRect(p.hwnd, &box, FALSE);
}

void OnCopy(Preview& p) {
  if (!p.current) return;
  // Copies the decoded picture without the background; its size can be below the one written under
  // the picture.
  if (!clipboard::CopyPicture(p.hwnd, p.image.width, p.image.height, p.image.bgra)) {
    ui::ShowMessage("无法使用剪贴板，请稍后再试。", MB_ICONERROR);
  }
}

void OnPaint(Preview& p) {
  PAINTSTRUCT paint;
  HDC target = BeginPaint(p.hwnd, &paint);
  const RECT box = PictureBox(p);
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w > 0 && h > 0) {
    // Drawn off screen and put up at once: a resize does not flicker.
    HDC dc = CreateCompatibleDC(target);
    // The canvas has its own origin at 0, 0, so the drawing uses `local` and only the final copy
    // uses the place in the window.
    win::UniqueBitmap canvas(CreateCompatibleBitmap(target, w, h));
    HGDIOBJ old = SelectObject(dc, canvas.get());
    const RECT local = {0, 0, w, h};
    // The old picture stays up while a step is on its way. The neutral picture appears only after
    // an answer has come without one; until then the box is plain.
    if (p.current) {
      picture_drawing::Draw(dc, local, p.image.width, p.image.height, p.image.bgra);
    } else if (p.listed) {
      picture_drawing::DrawNeutral(dc, local, p.hero, p.dpi);
    } else {
      win::UniqueGdiObject<HBRUSH> waiting(CreateSolidBrush(picture_drawing::kBackground));
      FillRect(dc, &local, waiting.get());
    }
    BitBlt(target, box.left, box.top, w, h, dc, 0, 0, SRCCOPY);
    // A bitmap still selected cannot be deleted, so it is taken out before `canvas` goes out of
    // scope.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  EndPaint(p.hwnd, &paint);
}

void OnKeyDown(Preview& p, WPARAM key) {
  if (key == VK_LEFT) Step(p, -1);
  if (key == VK_RIGHT) Step(p, +1);
  // Destroying the window frees `p` through WM_NCDESTROY, so nothing may use it after this call.
  if (key == VK_ESCAPE) DestroyWindow(p.hwnd);
}

void OnCommand(Preview& p, int id) {
  if (id == kPreviousId) Step(p, -1);
  if (id == kNextId) Step(p, +1);
  if (id == kCopyId) OnCopy(p);
  // A click gave the button the focus: the arrow keys and Esc belong to
  // the window.
  SetFocus(p.hwnd);
}

void OnDpiChanged(Preview& p, int newDpi, LPARAM suggested) {
  // Comes first, because the fonts, the minimum size and the layout are scaled from it.
  if (newDpi > 0) p.dpi = newDpi;
  SetFonts(p);
  dpi::MoveToSuggested(p.hwnd, suggested);
  // WM_SIZE comes only when the size changes; this call also covers a move that keeps it.
  Layout(p);
}

// Windows counts the frame in these sizes. They follow the window's DPI: at 144 DPI they are 480 x
// 450.
void OnMinMaxInfo(Preview& p, MINMAXINFO& info) {
  info.ptMinTrackSize.x = S(p, kMinWidth);
  info.ptMinTrackSize.y = S(p, kMinHeight);
}

HWND AddControl(Preview& p, const char* className, const char* text, DWORD style, int id) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(p.hwnd, GWLP_HINSTANCE));
  // Made with no size, since Layout places it. For a child window the menu argument carries the
  // control's id, which comes back in WM_COMMAND.
  return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, p.hwnd,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

// The outer size for a picture box of kPictureSide at the window's DPI,
// no larger than the work area of its monitor.
void SizeForMonitor(Preview& p) {
  // At 96 DPI the client area comes to 540 + 16 = 556 wide and 540 + 16 + 24 + 40 + 4 = 624 high,
  // which leaves PictureBox exactly 540 x 540.
  const int clientWidth = S(p, kPictureSide) + 2 * S(p, kPadding);
  const int clientHeight =
      S(p, kPictureSide) + 2 * S(p, kPadding) + S(p, kButtonHeight) + 2 * (S(p, kGap) + S(p, kLineHeight)) + S(p, kGap);
  RECT outer = {0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(p.hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  // On a small monitor the picture's box gives way, as the lines and buttons keep their heights.
  const int w = std::min<int>(outer.right - outer.left, work.right - work.left);
  const int h = std::min<int>(outer.bottom - outer.top, work.bottom - work.top);
  SetWindowPos(p.hwnd, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2,
               w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The order matters: the DPI is needed for the fonts and sizes, and the controls must exist before
// SizeForMonitor, whose resize sends WM_SIZE and so runs Layout.
void OnCreate(Preview& p) {
  p.dpi = dpi::Of(p.hwnd);
  p.entryName = AddControl(p, "STATIC", "", SS_CENTER | SS_NOPREFIX | SS_PATHELLIPSIS, kEntryNameId);
  p.pixelSize = AddControl(p, "STATIC", "", SS_CENTER | SS_NOPREFIX, kPixelSizeId);
  p.previous = AddControl(p, "BUTTON", "←", BS_PUSHBUTTON, kPreviousId);
  p.next = AddControl(p, "BUTTON", "→", BS_PUSHBUTTON, kNextId);
  p.copy = AddControl(p, "BUTTON", kCopyText, BS_PUSHBUTTON, kCopyId);
  SetFonts(p);
  SizeForMonitor(p);
  Layout(p);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* p = static_cast<Preview*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    // Stored this early because WM_CREATE and the messages after it work through `p->hwnd`.
    p->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  }
  Preview* p = From(hwnd);
  // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE, when there is no state yet.
  if (!p) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      OnCreate(*p);
      return 0;
    case WM_SIZE:
      Layout(*p);
      return 0;
    case WM_PAINT:
      OnPaint(*p);
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(*p, wParam);
      return 0;
    case WM_COMMAND:
      OnCommand(*p, LOWORD(wParam));
      return 0;
    case WM_ACTIVATE:
      // The window handles the arrow keys and Esc itself, so it takes the focus whenever it is
      // activated.
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd);
      return 0;
    case WM_GETMINMAXINFO:
      OnMinMaxInfo(*p, *reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(*p, LOWORD(wParam), lParam);
      return 0;
    case msg::kPreviewReady:
      OnPreviewReady(*p, static_cast<uint32_t>(wParam), reinterpret_cast<picture_worker::PreviewAnswer*>(lParam));
      return 0;
    case WM_DESTROY:
      // Cleared before the state is freed, so a later Show makes a new window.
      if (g_window == hwnd) g_window = nullptr;
      return 0;
    case WM_NCDESTROY:
      // Detached before the delete, so a message that still arrives finds null instead of freed
      // memory.
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      delete p;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool RegisterWindowClass(HINSTANCE instance) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  // The face colour: the skin engine paints it as it paints the program's
  // other windows.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  // The class outlives the window, so opening the preview a second time finds it registered, which
  // counts as success.
  return RegisterClassExA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

// An open window is reused with its size and place, and `owner` matters only when a new one is
// made.
void Show(HWND owner, std::string path, std::string name, std::string hero) {
  if (!g_window) {
    HINSTANCE instance =
        owner ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE)) : GetModuleHandleA(nullptr);
    if (!RegisterWindowClass(instance)) return;
    auto* state = new Preview;
    // On failure WM_NCDESTROY has already freed `state`.
    g_window = CreateWindowExA(0, kClassName, "", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               owner, nullptr, instance, state);
    if (!g_window) return;
  }
  Preview* p = From(g_window);
  if (!p) return;
  // Filled before it is shown, so a new window appears with its caption and the reading text.
  Open(*p, std::move(path), std::move(name), std::move(hero));
  ShowWindow(g_window, SW_SHOW);
  // SW_SHOW leaves a minimised window minimised, so it is restored separately.
  if (IsIconic(g_window)) ShowWindow(g_window, SW_RESTORE);
  SetForegroundWindow(g_window);
  SetFocus(g_window);
}

// Does nothing for a negative row or one without a file name.
void ShowRow(HWND owner, HWND list, int row) {
  if (row < 0) return;
  std::string name = skin_list::CellText(list, row, skin_list::kFileName);
  if (name.empty()) return;
  std::string hero = skin_list::CellText(list, row, skin_list::kHero);
  // The hover popup is topmost and would otherwise stay over the preview.
  picture_hover::Hide(list);
  // Built before `name` is moved away in the call below.
  std::string path = game_paths::SkinPath(paths::GameFolder(), name);
  Show(owner, std::move(path), std::move(name), std::move(hero));
}

void ShowSelected(HWND owner, HWND list) { ShowRow(owner, list, skin_list::SelectedRow(list)); }

void Close() {
  // Runs WM_DESTROY and WM_NCDESTROY before it returns, so the pointer is cleared and the state
  // freed; a second call does nothing.
  if (g_window) DestroyWindow(g_window);
}

}  // namespace preview_window
