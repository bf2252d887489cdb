// A modal text-input dialog: a prompt, one line of input, 确定 and 取消.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace contact_dialog {

inline constexpr int kInputId = 3001;

// True when the user confirmed; `text` then holds the input. The input is
// preset with `preset`, selected whole.
bool Ask(HWND owner, std::string_view title, std::string_view prompt, std::string_view preset, std::string& text);

}  // namespace contact_dialog
