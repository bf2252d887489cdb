// The stock character tree of the player's own game: a snapshot of the
// folders of Game\DATA\Characters and their sound event lookup tables, taken
// once per game folder into Config\Characters.zip, and the restore that
// puts it back after imports and removals.
#pragma once

#include <string>
#include <string_view>

#include "packages/game_files_record.h"

namespace character_snapshot {

// The program folder followed by "\Config\Characters.zip".
std::string SnapshotPath();

// Zips every folder below Game\DATA\Characters and every
// "*_EventLookupTable.csv" file in them (entries "Characters/...") into the
// snapshot, unless it already holds this game folder's tree; its archive
// comment names the game folder it was taken from. Written to a temporary
// file and renamed, so a snapshot is never half written. Takes nothing when
// the game has no DATA\Characters folder. True when a snapshot of this game
// folder exists afterwards.
bool TakeIfMissing(std::string_view gameFolder);

// Whether the snapshot was taken from this game folder.
bool HasSnapshotOf(std::string_view gameFolder);

// Whether every file below `folder` is one the snapshot of `gameFolder` puts
// back under Characters\<hero>, with the same bytes (size and CRC-32): a
// folder that holds nothing the player could lose. Names compare without
// regard to the case of ASCII letters. False without a snapshot of this
// game folder: then nothing can be told apart and everything counts.
bool HoldsOnlyStock(std::string_view gameFolder, std::string_view hero, std::string_view folder);

// A champion's folder has been moved out of the game, and the stock files
// must come back: kept on the disk (beside the snapshot) until Restore has
// put them back, so that a start after a kill in between finishes it
// (RestoreIfPending).
// MarkRestorePending returns whether it made the mark (false when one was
// there already); ClearRestorePending takes back a mark made for a move that
// was undone.
bool MarkRestorePending();
void ClearRestorePending();
void RestoreIfPending(std::string_view gameFolder);

// The game's own files have changed (an update or a repair: `changes`,
// what game_files_watch saw change that the program did not change
// itself): the snapshot of `gameFolder` takes the sound tables below
// Characters as the game now has them, drops those the game no longer has,
// and keeps the rest, so that a later delete never puts back an older
// version's tables. Nothing happens when `changes` touches no table, or
// while a champion's folder is moved aside (its tables are not in the game
// then, yet still the game's). True when the snapshot is as it should be.
bool Refresh(std::string_view gameFolder, const game_files::Difference& changes);

// Character tree restore: extracts the snapshot into Game\DATA\ (folders
// created where missing, files of the same name replaced, other files left)
// and resets the scratch folder. Without a snapshot of this game folder
// only the scratch folder is reset.
void Restore(std::string_view gameFolder);

}  // namespace character_snapshot
