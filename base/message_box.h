// The program's message box: task-modal, caption "信息：" unless told.
#pragma once

#include <windows.h>

#include <string_view>

namespace ui {

inline constexpr std::string_view kDefaultCaption = "信息：";

// Flags as MessageBoxA takes them (MB_ICONERROR, MB_YESNO | MB_ICONQUESTION,
// ...). Returns the button pressed (IDOK, IDYES, IDNO, ...).
int ShowMessage(std::string_view text, UINT flags, std::string_view caption = kDefaultCaption,
                HWND owner = nullptr);

}  // namespace ui
