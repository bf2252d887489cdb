// Pausing and resuming one package, repairing the mount list, and taking a
// repair back. Each decides from the mount list as it is when it runs (it
// may run long after the click, behind an import) and reports success only
// when the list, read back from the disk, says what the player asked for.
#pragma once

#include <string>
#include <string_view>

#include "packages/package_import.h"
#include "packages/package_ui.h"

namespace mount_switch {

inline constexpr std::string_view kAlreadyPaused = "该皮肤已经暂停挂载！";
inline constexpr std::string_view kAlreadyMounted = "该皮肤已经正常挂载！";
inline constexpr std::string_view kPaused = "暂停成功！";
inline constexpr std::string_view kResumed = "恢复成功！";
inline constexpr std::string_view kFailed = "操作失败！";
inline constexpr std::string_view kPackageMissing = "该皮肤包已不在Skins文件夹中，无法恢复挂载！";
inline constexpr std::string_view kRepaired = "修复完成！";
inline constexpr std::string_view kRepairFailed = "修复失败！";
inline constexpr std::string_view kUndone = "撤销修复成功！已恢复修复前的挂载列表。";
inline constexpr std::string_view kUndoFailed = "撤销修复失败！";
inline constexpr std::string_view kNothingToUndo = "没有可以撤销的修复。";

// Added to a change of the mount list made while the game runs: the game
// reads the list when it starts.
inline constexpr std::string_view kNextGameStart = "下次启动游戏时生效。";

// `done` with kNextGameStart on a line of its own while the game runs.
std::string WhileTheGameRuns(packages::PackageUi& ui, std::string_view done);

// How many lists replaced by a repair are kept.
inline constexpr size_t kKeptRepairBackups = 5;

// `fileName` is the selected row's file name when the command was given
// (empty when no row was selected, which does nothing).
void Pause(packages::PackageUi& ui, std::string_view fileName);
// A resume that would mount the package beside another it fights with (the
// same champion, or the same game files with other bytes) asks first
// (PackageUi::AskAboutConflicts, kResume); with `answers` it mounts the
// package and pauses the packages the player chose, in one write.
void Resume(packages::PackageUi& ui, std::string_view fileName, const package_import::ConflictAnswers* answers = nullptr);

// The question before a resume or a set apply: the pairs, named by package
// and hero, and what a Yes does.
std::string ResumeConflictText(const std::vector<packages::ConflictPair>& pairs);

// Writes the default mount list over the file, without asking, after saving
// the list it replaces under Config\修复备份 (numbered in the order saved,
// the time in its name, the last few kept). Without that copy the list is
// not touched. A list that cannot be read is not replaced.
void Repair(packages::PackageUi& ui);

// "撤销修复": saves the list it replaces as the newest copy, then writes the
// newest list saved before back (without the lines of packages deleted
// since) and forgets that copy. A second undo takes the first back.
void UndoRepair(packages::PackageUi& ui);

// Config\修复备份 under the program folder.
std::string RepairBackupFolder();

}  // namespace mount_switch
