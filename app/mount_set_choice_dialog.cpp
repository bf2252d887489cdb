#include "app/mount_set_choice_dialog.h"

#include "online/modal_dialog.h"

namespace mount_set_choice_dialog {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 260;

struct State {
  const std::vector<std::string>* names = nullptr;
  std::string chosen;
};

State* From(HWND dialog) { return reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

BOOL OnInitDialog(HWND dialog, State& s) {
  SetWindowTextA(dialog, kTitle);
  modal_dialog::SizeAndCentre(dialog, kWidth, kHeight);
  modal_dialog::AddControl(dialog, "STATIC", "选择要删除的方案：", SS_LEFT, -1, 12, 10, 260, 20);
  HWND list = modal_dialog::AddControl(dialog, "LISTBOX", "", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, kListId, 12, 32,
                                       266, 150, WS_EX_CLIENTEDGE);
  for (const std::string& name : *s.names) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  modal_dialog::AddControl(dialog, "BUTTON", "删除", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 112, 190, 80, 24);
  modal_dialog::AddControl(dialog, "BUTTON", "取消", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 198, 190, 80, 24);
  SetFocus(list);
  return FALSE;  // focus set here
}

void OnOk(HWND dialog, State& s) {
  LRESULT at = SendDlgItemMessageA(dialog, kListId, LB_GETCURSEL, 0, 0);
  if (at < 0 || static_cast<size_t>(at) >= s.names->size()) return;
  s.chosen = (*s.names)[static_cast<size_t>(at)];
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    return OnInitDialog(dialog, *reinterpret_cast<State*>(lParam));
  }
  State* s = From(dialog);
  if (!s) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK)) {
        OnOk(dialog, *s);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_CTLCOLORSTATIC:
      return modal_dialog::TransparentLabel(reinterpret_cast<HDC>(wParam));
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::string> Ask(HWND owner, const std::vector<std::string>& names) {
  State s{&names, {}};
  if (modal_dialog::Run(owner, DialogProc, reinterpret_cast<LPARAM>(&s)) != IDOK) return std::nullopt;
  return s.chosen;
}

}  // namespace mount_set_choice_dialog
