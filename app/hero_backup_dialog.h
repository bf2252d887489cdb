// "恢复英雄数据…": the kept backups of the champions' data folders, one line
// each (the hero as the list shows it, and when the backup was made), of
// which the player picks the one to put back.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "app/choice_dialog.h"
#include "packages/champion_backup.h"

namespace hero_backup_dialog {

inline constexpr int kListId = choice_dialog::kListId;
inline constexpr char kTitle[] = "恢复英雄数据";
inline constexpr char kNoBackups[] = "还没有英雄数据的备份。\r\n导入或删除皮肤时，游戏中该英雄文件夹里原有的文件会先备份到 Config\\角色备份。";

// The line that shows one backup.
std::string ItemText(const champion_backup::Backup& backup);

// The backup the player chose, or nothing when they cancelled.
std::optional<champion_backup::Backup> Ask(HWND owner, std::vector<champion_backup::Backup> backups);

}  // namespace hero_backup_dialog
