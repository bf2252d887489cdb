// A question answered by one of a few buttons whose words say what each
// does (还在 / 没了 / 结束排查), where a message box offers only 是, 否
// and 取消. Closing it (its close box, Esc) answers nothing.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace button_choice_dialog {

// The question's text has the id a message box gives its own, so that
// whatever reads a box's text reads this one's too.
inline constexpr int kTextId = 0xFFFF;
// The buttons, in order, from here on.
inline constexpr int kFirstButtonId = 3301;

struct Question {
  std::string title;  // the caption
  std::string text;   // lines joined by CR LF
  std::vector<std::string> buttons;  // two to four, the first the default
};

// The index of the button pressed, or nothing when the dialog was closed.
// The dialog comes to the front by itself: it may be asked while the
// window sits in the tray.
std::optional<size_t> Ask(HWND owner, Question question);

}  // namespace button_choice_dialog
