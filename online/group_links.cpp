/*
 * Makes static controls that show a bitmap and open a web address when clicked. AddGroupLinks
 * reads the deployment settings and places a label and two pictures through CreateLinkPicture.
 * That function creates the control, gives it a heap-allocated LinkState and installs LinkProc
 * with the state's pointer as subclass data. From then on LinkProc reaches the state only through
 * that pointer: it refits the bitmap on WM_SIZE and frees the state on WM_NCDESTROY.
 */
#include "online/group_links.h"

#include <commctrl.h>

#include "base/dpi.h"
#include "base/shell_open.h"
#include "base/win_handles.h"
#include "online/deploy_settings.h"
#include "online/modal_dialog.h"
#include "resources/resource_ids.h"

namespace group_links {
namespace {

constexpr UINT_PTR kSubclassId = 1;

struct LinkState {
  std::string address;
  win::UniqueBitmap bitmap;
};

// The join-group picture drawn at the control's size: the bitmap is made
// for 96 DPI and smoothed to the size the layout gives at another.
void FitPicture(HWND picture, LinkState& s) {
  RECT r;
  // A client rectangle starts at 0,0, so right and bottom are the width and height. An empty one
  // keeps the current picture.
  if (!GetClientRect(picture, &r) || r.right <= 0 || r.bottom <= 0) return;
  BITMAP info = {};
  // A bitmap that already has the control's size is kept, so a WM_SIZE without a real change
  // reloads nothing.
  if (s.bitmap && GetObjectA(s.bitmap.get(), sizeof info, &info) && info.bmWidth == r.right &&
      info.bmHeight == r.bottom) {
    return;
  }
  // Scaling starts from the resource each time, not from the bitmap on show, so repeated DPI
  // changes do not add up blur.
  win::UniqueBitmap bitmap(static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_JOIN_GROUP), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
  if (!bitmap) return;
  if (GetObjectA(bitmap.get(), sizeof info, &info) && (info.bmWidth != r.right || info.bmHeight != r.bottom)) {
    // When resizing fails, the unscaled bitmap is used.
    if (HBITMAP sized = dpi::ResizedBitmap(bitmap.get(), r.right, r.bottom)) bitmap = win::UniqueBitmap(sized);
  }
  // The control must get the new bitmap before the assignment below releases the old one, or it
  // would briefly refer to a deleted handle.
  SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.get()));
  s.bitmap = std::move(bitmap);
  // SS_BITMAP sizes the control to the picture; keep the layout's size.
  SetWindowPos(picture, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* s = reinterpret_cast<LinkState*>(data);
  switch (message) {
    case WM_LBUTTONUP:
      OpenLink(s->address);
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));  // IDC_HAND
      // TRUE ends the handling here; otherwise the default procedure would put the class cursor
      // back.
      return TRUE;
    case WM_SIZE: {
      // A new DPI resized the control (modal_dialog's scaling).
      LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      FitPicture(hwnd, *s);
      return result;
    }
    // The last message a window gets: the state is freed here and must not be touched afterwards,
    // while the message still goes on to the default handling.
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, LinkProc, kSubclassId);
      delete s;
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void OpenLink(std::string_view address) {
  if (address.empty()) return;
  shell_open::Open(address);
}

HWND CreateLinkPicture(HWND parent, int id, int x, int y, std::string_view address) {
  const int at = dpi::Of(parent);
  x = dpi::Scale(x, at);
  y = dpi::Scale(y, at);
  const int width = dpi::Scale(kPictureWidth, at), height = dpi::Scale(kPictureHeight, at);
  // SS_NOTIFY: without it a static control lets mouse messages through.
  HWND picture = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_NOTIFY, x, y, width, height,
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                                 nullptr);
  if (!picture) return nullptr;
  auto* s = new LinkState{std::string(address), win::UniqueBitmap()};
  // Runs before the subclass is installed, so size messages caused by this first fit do not reach
  // LinkProc.
  FitPicture(picture, *s);
  // The control takes the layout's size whatever its picture's.
  SetWindowPos(picture, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!SetWindowSubclass(picture, LinkProc, kSubclassId, reinterpret_cast<DWORD_PTR>(s))) {
    delete s;
  }
  return picture;
}

void AddGroupLinks(HWND parent, const Placement& place, const Ids& ids) {
  deploy::Settings d = deploy::Load();
  modal_dialog::AddControl(parent, "STATIC", kLabelText, SS_LEFT, ids.label, place.labelX, place.labelY, 32, 40);
  CreateLinkPicture(parent, ids.picture1, place.picture1X, place.picture1Y, d.group1Link);
  CreateLinkPicture(parent, ids.picture2, place.picture2X, place.picture2Y, d.group2Link);
}

}  // namespace group_links
