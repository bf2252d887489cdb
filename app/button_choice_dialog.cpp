/*
 * Shows a question in a fixed-width modal dialog whose height follows the measured text, with the
 * buttons in one row below it. Ask moves the question into a form and runs it; the form builds its
 * controls in OnInit and turns a click into an index by way of the button's id. Ask reads that
 * index once the dialog has ended, and an index that was never set means that no button was
 * pressed.
 */
#include "app/button_choice_dialog.h"

#include <algorithm>

#include "online/modal_dialog.h"

namespace button_choice_dialog {
namespace {

// Pixels at 96 DPI.
constexpr int kWidth = 380;
constexpr int kMargin = 14;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kMinTextHeight = 32;
constexpr int kMaxTextHeight = 400;
// The caption and frame, and the space around the buttons.
constexpr int kFrameHeight = 40;
constexpr int kButtonRowHeight = kButtonHeight + 2 * kMargin;

// The height the text takes at 96 DPI, wrapped to `width`.
int TextHeight(const std::string& text, int width) {
  HDC dc = GetDC(nullptr);
  // DT_CALCRECT only measures and draws nothing, but it needs the font the text is laid out for,
  // so that font is selected first and the old one put back before the DC is released.
  HGDIOBJ old = SelectObject(dc, modal_dialog::DialogFont(96));
  RECT r{0, 0, width, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Four spare pixels, then the limits: a measured height of 16 gives 20 and is raised to 32,
  // while 500 gives 504 and is cut to 400.
  return std::clamp(static_cast<int>(r.bottom - r.top) + 4, kMinTextHeight, kMaxTextHeight);
}

class ButtonForm : public modal_dialog::Form {
 public:
  explicit ButtonForm(Question question) : question_(std::move(question)) {}
  std::optional<size_t> chosen() const { return chosen_; }

  bool OnInit(HWND dialog) override {
    SetWindowTextA(dialog, question_.title.c_str());
    const int textWidth = kWidth - 2 * kMargin - 6;
    const int textHeight = TextHeight(question_.text, textWidth);
    modal_dialog::SizeAndCentre(dialog, kWidth, kFrameHeight + kMargin + textHeight + kButtonRowHeight);
    modal_dialog::AddControl(dialog, "STATIC", question_.text, SS_LEFT | SS_NOPREFIX, kTextId, kMargin, kMargin,
                             textWidth, textHeight);
    const int count = static_cast<int>(question_.buttons.size());
    // Aligns the row with the text's right edge: three buttons start at 380 - 6 - 14 - 252 - 16 =
    // 92 and end at 360, as the text does (14 + 346).
    int x = kWidth - 6 - kMargin - count * kButtonWidth - (count - 1) * kButtonGap;
    const int y = kMargin + textHeight + kMargin;
    HWND first = nullptr;
    for (int i = 0; i < count; ++i) {
      HWND button = modal_dialog::AddControl(dialog, "BUTTON", question_.buttons[static_cast<size_t>(i)],
                                             WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                             kFirstButtonId + i, x, y, kButtonWidth, kButtonHeight);
      if (i == 0) first = button;
      x += kButtonWidth + kButtonGap;
    }
    // Enter presses the first button, not IDOK, which it has not.
    SendMessageA(dialog, DM_SETDEFID, kFirstButtonId, 0);
    // It may come up when the game ends, with the player in no window of
    // this program.
    SetForegroundWindow(dialog);
    if (first) SetFocus(first);
    return false;  // focus set here
  }

  bool OnOk(HWND) override { return false; }

  bool OnCommand(HWND dialog, int id, int code) override {
    if (code != BN_CLICKED || id < kFirstButtonId || id >= kFirstButtonId + static_cast<int>(question_.buttons.size())) {
      return false;
    }
    // The range check above keeps the index inside question_.buttons: id 3303 gives 2.
    chosen_ = static_cast<size_t>(id - kFirstButtonId);
    EndDialog(dialog, IDOK);
    return true;
  }

 private:
  const Question question_;
  std::optional<size_t> chosen_;
};

}  // namespace

std::optional<size_t> Ask(HWND owner, Question question) {
  ButtonForm form(std::move(question));
  modal_dialog::RunForm(owner, form);
  // RunForm's result is not needed, since chosen_ is set only by a click on a button.
  return form.chosen();
}

}  // namespace button_choice_dialog
