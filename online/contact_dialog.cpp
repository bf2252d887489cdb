/*
 * Asks for one line of text in a modal form. Ask builds a ContactForm and runs it; OnInit creates
 * the controls, OnOk saves the input in the form, and Ask copies it out after the dialog has
 * closed.
 */
#include "online/contact_dialog.h"

#include "online/modal_dialog.h"

namespace contact_dialog {
namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 150;

class ContactForm : public modal_dialog::Form {
 public:
  // The views are copied into strings: SetWindowTextA needs a terminating zero, which a
  // string_view does not promise.
  ContactForm(std::string_view title, std::string_view prompt, std::string_view preset)
      : title_(title), prompt_(prompt), preset_(preset) {}
  const std::string& text() const { return text_; }

  bool OnInit(HWND dialog) override {
    SetWindowTextA(dialog, title_.c_str());
    modal_dialog::SizeAndCentre(dialog, kWidth, kHeight);
    modal_dialog::AddControl(dialog, "STATIC", prompt_, SS_LEFT, -1, 12, 10, 330, 36);
    HWND input = modal_dialog::AddControl(dialog, "EDIT", preset_, WS_TABSTOP | ES_AUTOHSCROLL, kInputId, 12, 50,
                                          330, 22, WS_EX_CLIENTEDGE);
    modal_dialog::AddControl(dialog, "BUTTON", "确定", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 176, 84, 80, 24);
    modal_dialog::AddControl(dialog, "BUTTON", "取消", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 262, 84, 80, 24);
    // 0 to -1 selects the whole text, so the first key typed replaces the preset.
    SendMessageA(input, EM_SETSEL, 0, -1);
    SetFocus(input);
    return false;  // focus set here
  }

  bool OnOk(HWND dialog) override {
    // Read while the edit control still exists; Ask needs the text once the dialog is gone.
    text_ = modal_dialog::ControlText(GetDlgItem(dialog, kInputId));
    return true;
  }

 private:
  std::string title_, prompt_, preset_, text_;
};

}  // namespace

bool Ask(HWND owner, std::string_view title, std::string_view prompt, std::string_view preset, std::string& text) {
  ContactForm form(title, prompt, preset);
  // On any other ending the caller's `text` stays untouched.
  if (modal_dialog::RunForm(owner, form) != IDOK) return false;
  text = form.text();
  return true;
}

}  // namespace contact_dialog
