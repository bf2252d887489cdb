// The game's mount list file, Game\ClientZips.txt.
//
// Every change is one Load-change-Write step taken under a single lock, so two
// operations on different threads can never lose each other's lines. Writing
// goes to a temporary file beside the list that then replaces it with one
// rename: the game never finds its list missing or half written.
//
// A list that exists but cannot be read (another program holds it without
// sharing, no right to read it) is never taken for an empty one: a change
// fails without writing, so the game's own lines cannot be lost.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/mount_list_text.h"

namespace mount_list {

std::string FilePath(std::string_view gameFolder);
// Where a write puts the new list before the rename replaces the old one.
std::string TemporaryPath(std::string_view gameFolder);

// The list as the game reads it: the file's text cut at a terminator,
// normalised and ending with CR LF; a missing file reads as CR LF. Nothing
// when the file exists but cannot be read. Opened for reading only, sharing
// everything (delete too, so that a write's rename is never held up by it).
std::optional<std::string> Read(std::string_view gameFolder);

// The file's bytes exactly as they are ("" for a missing file); nothing when
// it exists but cannot be read. For putting back what a change replaced.
std::optional<std::string> ReadFileBytes(std::string_view gameFolder);

// Read, with a list that cannot be read shown as CR LF. For what is only
// shown, never for a decision that leads to a write.
std::string Load(std::string_view gameFolder);

// Replaces the file's whole content, without loading it first (the repair).
// Fails, leaving the old file byte for byte, when the list is read-only or
// held open by another program.
bool Write(std::string_view gameFolder, std::string_view text);

// Read, change, Write as one step. `change` gets the loaded text and returns
// the text to write. Returns whether the write succeeded; a list that is
// read-only or cannot be read is not changed and `change` is not called.
bool Edit(std::string_view gameFolder, const std::function<std::string(const std::string& loaded)>& change);

// Deletes a temporary file left behind by a process that died mid-write.
void RemoveStrayTemporary(std::string_view gameFolder);

// The record of what this program last wrote: once a record file is set,
// every successful write also keeps the game folder and the mount lines it
// wrote there ("Skins\<name>" per line), so that the program can tell later
// when the game's own update or repair has rewritten the list. A record that
// cannot be written is dropped, never left stale: a stale one would make the
// player's own later pause look like a loss. Empty path: nothing kept.
void SetRecordFile(std::string path);
// The packages the program's last write for `gameFolder` left mounted; empty
// without a record, or with one that belongs to another game folder.
std::vector<std::string> RecordedPackages(std::string_view gameFolder);
// The recorded packages of `gameFolder` that the list no longer names, the
// record and the list read under the lock (so that a write cannot fall
// between the two reads). Empty when the list cannot be read.
std::vector<std::string> RecordedButNotListed(std::string_view gameFolder);
// Takes `names` out of the record (the player chose to let them go).
void ForgetRecorded(const std::vector<std::string>& names);
// Without a record of `gameFolder` yet (none at all, or one of another game
// folder), records the list of `gameFolder` as it is now.
void RecordIfMissing(std::string_view gameFolder);

}  // namespace mount_list
