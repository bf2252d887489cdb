#include "online/group_links.h"

#include <commctrl.h>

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

LRESULT CALLBACK LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* s = reinterpret_cast<LinkState*>(data);
  switch (message) {
    case WM_LBUTTONUP:
      OpenLink(s->address);
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32649)));  // IDC_HAND
      return TRUE;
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
  // SS_NOTIFY: without it a static control lets mouse messages through.
  HWND picture = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_NOTIFY, x, y, kPictureWidth,
                                 kPictureHeight, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
  if (!picture) return nullptr;
  auto* s = new LinkState{std::string(address), win::UniqueBitmap(static_cast<HBITMAP>(LoadImageA(
                                                     GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_JOIN_GROUP),
                                                     IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)))};
  if (s->bitmap) SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(s->bitmap.get()));
  // SS_BITMAP sizes the control to the picture; keep the layout's size.
  SetWindowPos(picture, nullptr, x, y, kPictureWidth, kPictureHeight, SWP_NOZORDER | SWP_NOACTIVATE);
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
