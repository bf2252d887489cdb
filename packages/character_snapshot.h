// The stock character tree of the player's own game: a snapshot of the
// folders of Game\DATA\Characters and their sound event lookup tables, taken
// once per game folder into Config\Characters.zip, and the restore that
// puts it back after imports and removals.
#pragma once

#include <string>
#include <string_view>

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

// Character tree restore: extracts the snapshot into Game\DATA\ (folders
// created where missing, files of the same name replaced, other files left)
// and resets the scratch folder. Without a snapshot of this game folder
// only the scratch folder is reset.
void Restore(std::string_view gameFolder);

}  // namespace character_snapshot
