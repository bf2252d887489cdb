/*
 * Runs a small modal form with one edit field until a name is accepted or the player cancels. Ask
 * hands the taken names to NameForm, whose OnOk tests the typed text and stores it, and reads the
 * name back afterwards.
 */
#include "app/mount_set_name_dialog.h"

#include "base/message_box.h"
#include "base/text.h"
#include "online/modal_dialog.h"
#include "packages/mount_sets.h"

namespace mount_set_name_dialog {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 140;

class NameForm : public modal_dialog::Form {
 public:
  explicit NameForm(std::vector<std::string> taken) : taken_(std::move(taken)) {}
  const std::string& name() const { return name_; }

  bool OnInit(HWND dialog) override {
    SetWindowTextA(dialog, kTitle);
    modal_dialog::SizeAndCentre(dialog, kWidth, kHeight);
    modal_dialog::AddControl(dialog, "STATIC", "为当前挂载的皮肤包起个名字：", SS_LEFT, -1, 12, 10, 290, 20);
    HWND input = modal_dialog::AddControl(dialog, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, kNameId, 12, 34, 290, 22,
                                          WS_EX_CLIENTEDGE);
    modal_dialog::AddControl(dialog, "BUTTON", "确定", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 136, 68, 80, 24);
    modal_dialog::AddControl(dialog, "BUTTON", "取消", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 222, 68, 80, 24);
    SetFocus(input);
    return false;  // focus set here
  }

  // Keeps the dialog open for another try unless the name can be saved.
  bool OnOk(HWND dialog) override {
    // Trimmed first, so that " abc " is tested, compared and returned as "abc".
    std::string name = text::Trim(modal_dialog::ControlText(GetDlgItem(dialog, kNameId)));
    if (std::string problem = mount_sets::NameProblem(name); !problem.empty()) {
      ui::ShowMessage(problem, MB_ICONERROR, ui::kDefaultCaption, dialog);
      return false;
    }
    for (const std::string& taken : taken_) {
      // The file tells sections apart without letter case: "abc" would
      // replace "ABC".
      if (mount_sets::SameName(taken, name) && ui::ShowMessage("方案“" + taken + "”已存在，是否用当前挂载的皮肤包覆盖它？",
                                           MB_YESNO | MB_ICONQUESTION, ui::kDefaultCaption, dialog) != IDYES) {
        return false;
      }
    }
    // Keeps the player's spelling: "abc" confirmed over a saved "ABC" is returned as "abc".
    name_ = name;
    return true;
  }

 private:
  const std::vector<std::string> taken_;  // a copy: the owner's may change meanwhile
  std::string name_;
};

}  // namespace

std::optional<std::string> Ask(HWND owner, std::vector<std::string> taken) {
  NameForm form(std::move(taken));
  // name_ is set only on the way to IDOK; after a cancel it is still empty, so it is not read.
  if (modal_dialog::RunForm(owner, form) != IDOK) return std::nullopt;
  return form.name();
}

}  // namespace mount_set_name_dialog
