// "保存当前方案…": asks for the name of a mount set, in the style of the
// program's other small dialogs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace mount_set_name_dialog {

inline constexpr int kNameId = 3101;
inline constexpr char kTitle[] = "保存当前方案";

// The name the player confirmed (trimmed), or nothing when they cancelled.
// A name the sets cannot hold is refused with a box and asked again; the
// name of a saved set (one of `taken`) is replaced only after a question.
std::optional<std::string> Ask(HWND owner, std::vector<std::string> taken);

}  // namespace mount_set_name_dialog
