// What the program knows of the game's own files below Game\DATA between
// runs, to tell a game update or repair from its own changes: a record
// (game_files_record.h) kept per game folder under Config, the program's
// own changes folded into it as it makes them, and a fresh walk compared
// with it at start, once the game has ended and at a refresh. What differs
// then was changed by something else.
//
// Threads: the operation worker only (the walk of a large game folder takes
// a moment; the window's thread never walks).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/game_files_record.h"

namespace game_files_watch {

// Every file below Game\DATA of `game` (or below the folder `below` there),
// with its size and last-write time, the way the record keeps them. The
// program's own folders aside (a champion's folder moved beside itself, a
// copy under way) and links are left out.
game_files::Record Walk(const std::string& game, std::string_view below = {});

// Config\游戏文件记录\<game folder's key>.txt: the record of one game folder.
std::string RecordFile(std::string_view game);

// The program has changed what lies at `relative` below Game\DATA of
// `game`: a folder (everything below it) or a file. Kept until
// FoldInOwnChanges, which the operation worker calls after each operation,
// in memory and in a list under Config that outlives a killed run: the next
// start folds it in before it looks at the game.
void Changed(std::string_view game, std::string_view relative);
void Changed(std::string_view game, const std::vector<std::string>& relatives);

// Takes what the program changed since the last call into the saved
// records, as it lies now.
void FoldInOwnChanges();

// A fresh walk of `game`, compared with its saved record and then saved in
// its place: what something other than the program changed since. Nothing
// when there was no record yet (the first look at a game folder), or the
// walk could not be saved.
std::optional<game_files::Difference> Refresh(const std::string& game);

}  // namespace game_files_watch
