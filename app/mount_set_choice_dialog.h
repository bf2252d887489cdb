// "删除方案…": the saved mount sets in a list, one of which the player picks.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app/choice_dialog.h"

namespace mount_set_choice_dialog {

inline constexpr int kListId = choice_dialog::kListId;
inline constexpr char kTitle[] = "删除方案";

// The set the player chose to delete, or nothing when they cancelled. The
// dialog keeps its own copy of `names`: a change of the saved sets while it
// is open cannot make it delete another set.
std::optional<std::string> Ask(HWND owner, std::vector<std::string> names);

}  // namespace mount_set_choice_dialog
