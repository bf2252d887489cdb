#include "app/mount_set_choice_dialog.h"

#include "online/modal_dialog.h"

namespace mount_set_choice_dialog {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 260;

class ChoiceForm : public modal_dialog::Form {
 public:
  explicit ChoiceForm(const std::vector<std::string>& names) : names_(names) {}
  const std::string& chosen() const { return chosen_; }

  bool OnInit(HWND dialog) override {
    SetWindowTextA(dialog, kTitle);
    modal_dialog::SizeAndCentre(dialog, kWidth, kHeight);
    modal_dialog::AddControl(dialog, "STATIC", "选择要删除的方案：", SS_LEFT, -1, 12, 10, 260, 20);
    HWND list = modal_dialog::AddControl(dialog, "LISTBOX", "", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, kListId, 12,
                                         32, 266, 150, WS_EX_CLIENTEDGE);
    for (const std::string& name : names_) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    modal_dialog::AddControl(dialog, "BUTTON", "删除", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 112, 190, 80, 24);
    modal_dialog::AddControl(dialog, "BUTTON", "取消", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 198, 190, 80, 24);
    SetFocus(list);
    return false;  // focus set here
  }

  bool OnOk(HWND dialog) override {
    LRESULT at = SendDlgItemMessageA(dialog, kListId, LB_GETCURSEL, 0, 0);
    if (at < 0 || static_cast<size_t>(at) >= names_.size()) return false;
    chosen_ = names_[static_cast<size_t>(at)];
    return true;
  }

  // A double click on a set chooses it, as the button does.
  bool OnCommand(HWND dialog, int id, int code) override {
    if (id != kListId || code != LBN_DBLCLK) return false;
    if (OnOk(dialog)) EndDialog(dialog, IDOK);
    return true;
  }

 private:
  const std::vector<std::string>& names_;
  std::string chosen_;
};

}  // namespace

std::optional<std::string> Ask(HWND owner, const std::vector<std::string>& names) {
  ChoiceForm form(names);
  if (modal_dialog::RunForm(owner, form) != IDOK) return std::nullopt;
  return form.chosen();
}

}  // namespace mount_set_choice_dialog
