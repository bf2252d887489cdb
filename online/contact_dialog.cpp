#include "online/contact_dialog.h"

#include "online/modal_dialog.h"

namespace contact_dialog {
namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 150;

struct State {
  std::string title, prompt, preset;
  std::string text;
};

State* From(HWND dialog) { return reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

BOOL OnInitDialog(HWND dialog, State& s) {
  SetWindowTextA(dialog, s.title.c_str());
  modal_dialog::SizeAndCentre(dialog, kWidth, kHeight);
  modal_dialog::AddControl(dialog, "STATIC", s.prompt, SS_LEFT, -1, 12, 10, 330, 36);
  HWND input = modal_dialog::AddControl(dialog, "EDIT", s.preset, WS_TABSTOP | ES_AUTOHSCROLL, kInputId, 12, 50,
                                        330, 22, WS_EX_CLIENTEDGE);
  modal_dialog::AddControl(dialog, "BUTTON", "确定", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 176, 84, 80, 24);
  modal_dialog::AddControl(dialog, "BUTTON", "取消", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 262, 84, 80, 24);
  SendMessageA(input, EM_SETSEL, 0, -1);
  SetFocus(input);
  return FALSE;  // focus set here
}

void OnOk(HWND dialog, State& s) {
  s.text = modal_dialog::ControlText(GetDlgItem(dialog, kInputId));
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
      if (LOWORD(wParam) == IDOK) {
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

bool Ask(HWND owner, std::string_view title, std::string_view prompt, std::string_view preset, std::string& text) {
  State s{std::string(title), std::string(prompt), std::string(preset), {}};
  if (modal_dialog::Run(owner, DialogProc, reinterpret_cast<LPARAM>(&s)) != IDOK) return false;
  text = s.text;
  return true;
}

}  // namespace contact_dialog
