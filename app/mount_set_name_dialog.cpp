#include "app/mount_set_name_dialog.h"

#include "base/message_box.h"
#include "base/text.h"
#include "online/modal_dialog.h"
#include "packages/mount_sets.h"

namespace mount_set_name_dialog {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 140;

struct State {
  const std::vector<std::string>* taken = nullptr;
  std::string name;
};

State* From(HWND dialog) { return reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

BOOL OnInitDialog(HWND dialog) {
  SetWindowTextA(dialog, kTitle);
  modal_dialog::SizeAndCentre(dialog, kWidth, kHeight);
  modal_dialog::AddControl(dialog, "STATIC", "为当前挂载的皮肤包起个名字：", SS_LEFT, -1, 12, 10, 290, 20);
  HWND input = modal_dialog::AddControl(dialog, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, kNameId, 12, 34, 290, 22,
                                        WS_EX_CLIENTEDGE);
  modal_dialog::AddControl(dialog, "BUTTON", "确定", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 136, 68, 80, 24);
  modal_dialog::AddControl(dialog, "BUTTON", "取消", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 222, 68, 80, 24);
  SetFocus(input);
  return FALSE;  // focus set here
}

// Keeps the dialog open for another try unless the name can be saved.
void OnOk(HWND dialog, State& s) {
  std::string name = text::Trim(modal_dialog::ControlText(GetDlgItem(dialog, kNameId)));
  if (std::string problem = mount_sets::NameProblem(name); !problem.empty()) {
    ui::ShowMessage(problem, MB_ICONERROR, ui::kDefaultCaption, dialog);
    return;
  }
  for (const std::string& taken : *s.taken) {
    if (taken == name && ui::ShowMessage("方案“" + name + "”已存在，是否用当前挂载的皮肤包覆盖它？",
                                         MB_YESNO | MB_ICONQUESTION, ui::kDefaultCaption, dialog) != IDYES) {
      return;
    }
  }
  s.name = name;
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    return OnInitDialog(dialog);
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

std::optional<std::string> Ask(HWND owner, const std::vector<std::string>& taken) {
  State s{&taken, {}};
  if (modal_dialog::Run(owner, DialogProc, reinterpret_cast<LPARAM>(&s)) != IDOK) return std::nullopt;
  return s.name;
}

}  // namespace mount_set_name_dialog
