/*
 * Offers the saved names in a list and turns the chosen position back into its name.
 */
#include "app/mount_set_choice_dialog.h"

namespace mount_set_choice_dialog {

std::optional<std::string> Ask(HWND owner, std::vector<std::string> names) {
  std::optional<size_t> chosen = choice_dialog::Ask(owner, {kTitle, "选择要删除的方案：", "删除", names});
  if (!chosen) return std::nullopt;
  return names[*chosen];
}

}  // namespace mount_set_choice_dialog
