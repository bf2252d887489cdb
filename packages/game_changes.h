// When the game changes what the program set up: its own update or repair
// rewrites the mount list (mounts it took away: lost_mounts.h) or changes
// game files that packages cover (the record of the game's files:
// game_files_watch.h). The program keeps which packages such a change
// touched ("marks", update_marks_text.h, per game folder under Config),
// shows them in the list until the package file changes or the player
// resumes it, and asks the player once about all of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/package_ui.h"
#include "packages/update_marks_text.h"

namespace game_changes {

// Config\游戏文件记录\<the game folder's key>-更新.txt.
std::string MarksFile(std::string_view game);

// The marks of `game` that still describe the package file there (a file
// replaced since is no longer the one the update touched). Reads one small
// file and asks each marked package for its identity: the list may call it.
std::vector<update_marks::Mark> CurrentMarks(const std::string& game);

// The operation worker's look at the game's own files (at start, once the
// game has ended, at 刷新): a fresh walk against the record; the stock
// snapshot follows what changed, and the packages whose files changed (or
// whose champion's folder gained or lost files) are marked. True when the
// game's files changed.
bool Look(const std::string& game);

// What to ask now, as one question: mounts the game took away, and marked
// packages not asked about yet that are mounted or among those lost. Those
// marked are noted as asked. Nothing when there is nothing to ask.
std::optional<packages::GameChangeQuestion> NextQuestion(const std::string& game);

// After a refresh while the program runs: when the game has taken mounts
// away that nobody has been asked about (its update or repair ran), looks
// at its files first, so that what the update changed is asked in the same
// question; then asks (PackageUi::AskAboutGameChanges) if there is anything.
void AskAfterRefresh(packages::PackageUi& ui, const std::string& game);

// The player's answer, on the worker. Yes: one write of the mount list (the
// lost packages back, but for those the update touched, and those paused),
// read back, a box when it cannot be written; No: the lost mounts are let go
// and the touched packages stay as they are.
void Answer(packages::PackageUi& ui, const std::string& game, const packages::GameChangeQuestion& question, bool yes);

// The player resumed the package: the update's mark goes.
void Unmark(const std::string& game, std::string_view package);

// The list's state for a marked package.
inline constexpr char kMountedUpdated[] = "挂载(游戏已更新)";
inline constexpr char kNotMountedUpdated[] = "未挂载(游戏已更新)";

}  // namespace game_changes
