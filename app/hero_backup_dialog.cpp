/*
 * Turns the kept backups into rows of a choice dialog and turns the chosen row back into its
 * backup.
 */
#include "app/hero_backup_dialog.h"

#include "packages/hero_names.h"

namespace hero_backup_dialog {

std::string ItemText(const champion_backup::Backup& backup) {
  std::string display = hero_names::DisplayName(backup.hero);
  std::string hero = display.empty() ? backup.hero : display + "（" + backup.hero + "）";
  return hero + "    " + backup.when;
}

std::optional<champion_backup::Backup> Ask(HWND owner, std::vector<champion_backup::Backup> backups) {
  choice_dialog::Choice choice{kTitle, "选择要放回游戏的备份（当前的文件夹会先存为新的备份）：", "恢复", {}, 420, 300};
  for (const champion_backup::Backup& backup : backups) choice.items.push_back(ItemText(backup));
  std::optional<size_t> chosen = choice_dialog::Ask(owner, std::move(choice));
  if (!chosen) return std::nullopt;
  // The rows were added in the order of `backups`, so the chosen row number is also the index of
  // its backup.
  return backups[*chosen];
}

}  // namespace hero_backup_dialog
