// "删除方案…": the saved mount sets in a list, one of which the player picks.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace mount_set_choice_dialog {

inline constexpr int kListId = 3201;
inline constexpr char kTitle[] = "删除方案";

// The set the player chose to delete, or nothing when they cancelled.
std::optional<std::string> Ask(HWND owner, const std::vector<std::string>& names);

}  // namespace mount_set_choice_dialog
