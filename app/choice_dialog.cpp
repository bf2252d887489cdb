/*
 * Shows a list in a modal dialog and returns the index of the row picked. Ask moves the choice
 * into a form, which fills the list in OnInit; OnOk then stores the selected row, for the default
 * button and for a double click alike. The index counts only when the dialog ended with IDOK.
 */
#include "app/choice_dialog.h"

#include "online/modal_dialog.h"

namespace choice_dialog {
namespace {

class ChoiceForm : public modal_dialog::Form {
 public:
  explicit ChoiceForm(Choice choice) : choice_(std::move(choice)) {}
  std::optional<size_t> chosen() const { return chosen_; }

  bool OnInit(HWND dialog) override {
    SetWindowTextA(dialog, choice_.title.c_str());
    modal_dialog::SizeAndCentre(dialog, choice_.width, choice_.height);
    const int inner = choice_.width - 34;
    modal_dialog::AddControl(dialog, "STATIC", choice_.prompt, SS_LEFT, -1, 12, 10, inner, 20);
    // LBS_NOTIFY makes the list report double clicks, which OnCommand relies on. Without LBS_SORT
    // the rows keep the order of choice_.items, so a row number is also an item index.
    HWND list = modal_dialog::AddControl(dialog, "LISTBOX", "", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY,
                                         kListId, 12, 32, inner + 6, choice_.height - 110, WS_EX_CLIENTEDGE);
    for (const std::string& item : choice_.items) {
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    const int buttons = choice_.height - 70;
    modal_dialog::AddControl(dialog, "BUTTON", choice_.okText, WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK,
                             choice_.width - 188, buttons, 80, 24);
    modal_dialog::AddControl(dialog, "BUTTON", "取消", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, choice_.width - 102,
                             buttons, 80, 24);
    SetFocus(list);
    return false;  // focus set here
  }

  bool OnOk(HWND dialog) override {
    LRESULT at = SendDlgItemMessageA(dialog, kListId, LB_GETCURSEL, 0, 0);
    // With no row selected, as in an empty list, the answer is LB_ERR (-1) and nothing is chosen.
    if (at < 0 || static_cast<size_t>(at) >= choice_.items.size()) return false;
    chosen_ = static_cast<size_t>(at);
    return true;
  }

  // A double click on an item chooses it, as the button does.
  bool OnCommand(HWND dialog, int id, int code) override {
    if (id != kListId || code != LBN_DBLCLK) return false;
    // OnOk only records the row, so this path has to end the dialog itself.
    if (OnOk(dialog)) EndDialog(dialog, IDOK);
    return true;
  }

 private:
  const Choice choice_;  // a copy: what the owner shows may change meanwhile
  std::optional<size_t> chosen_;
};

}  // namespace

std::optional<size_t> Ask(HWND owner, Choice choice) {
  ChoiceForm form(std::move(choice));
  if (modal_dialog::RunForm(owner, form) != IDOK) return std::nullopt;
  return form.chosen();
}

}  // namespace choice_dialog
