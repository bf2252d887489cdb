// "移至DATA": copies a package's DATA tree into the game's own data folder,
// merging with what is there. The package itself stays mounted as it was.
//
// All or nothing, even across a kill: the package is unpacked whole first;
// then the plan of every file it will replace or add is written to a
// journal under Config (移至DATA进行中), every game file it will replace is
// saved there, and only then is anything copied. Every file arrives whole
// (temporary name, then one rename). A copy that fails midway puts the
// saved files back and removes the added ones; a start that finds the
// journal of a killed run does the same before anything else (Recover).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "packages/package_ui.h"
#include "packages/pending_jobs.h"

namespace move_to_data {

inline constexpr std::string_view kFailed = "移至DATA失败！游戏文件保持原样。";

// The status panel's text after a move.
std::string DoneStatus(std::string_view fileName);

// Config\移至DATA进行中: the journal and the saved files of the move running.
std::string JournalFolder();

// Unpacks Game\Skins\<fileName> into the scratch folder and merges its
// Game\DATA (or DATA) tree into Game\DATA. An empty name does nothing; a
// package that cannot be unpacked whole, has no DATA tree, or cannot be
// copied whole shows kFailed and leaves Game\DATA as it was; success says so
// in the status panel. When the running game (PackageUi::GameRunning) holds
// the package or a file of Game\DATA the move would replace, Game\DATA is
// left as it was without a box: kBlockedByGame, for the caller to keep.
pending_jobs::Outcome Run(packages::PackageUi& ui, std::string_view fileName);

// At start, and once the game has ended: rolls back a move a killed run
// left unfinished. The sentence to tell the player once, or nothing when
// there was none. A roll-back that the running game keeps from finishing
// (it holds a file to put back) keeps the journal and the saved originals,
// says so, and is finished by a later call.
std::optional<std::string> Recover();

// Whether a move's journal waits to be finished.
bool Unfinished();

}  // namespace move_to_data
