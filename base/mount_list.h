// The game's mount list file, Game\ClientZips.txt.
//
// Every change is one Load-change-Write step taken under a single lock, so two
// operations on different threads can never lose each other's lines. Writing
// goes to a temporary file beside the list that then replaces it with one
// rename: the game never finds its list missing or half written.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/mount_list_text.h"

namespace mount_list {

std::string FilePath(std::string_view gameFolder);
// Where a write puts the new list before the rename replaces the old one.
std::string TemporaryPath(std::string_view gameFolder);

// Load: the file's text, cut at a terminator, normalised and ending with
// CR LF. A file that is missing or cannot be opened for reading and writing
// reads as CR LF.
std::string Load(std::string_view gameFolder);

// The list as the game reads it: opened for reading only, so that a list
// the player made read-only reads as what it holds (Load reads it as empty).
std::string Peek(std::string_view gameFolder);

// Replaces the file's whole content, without loading it first (the repair).
// Fails, leaving the old file byte for byte, when the list is read-only or
// held open by another program.
bool Write(std::string_view gameFolder, std::string_view text);

// Load, change, Write as one step. `change` gets the loaded text and returns
// the text to write. Returns whether the write succeeded.
bool Edit(std::string_view gameFolder, const std::function<std::string(const std::string& loaded)>& change);

// Deletes a temporary file left behind by a process that died mid-write.
void RemoveStrayTemporary(std::string_view gameFolder);

// The record of what this program last wrote: once a record file is set,
// every successful write also keeps the mount lines it wrote there (one
// "Skins\<name>" per line), so that the program can tell later when the
// game's own update or repair has rewritten the list. Empty: nothing kept.
void SetRecordFile(std::string path);
// The packages the program's last write left mounted; empty without a record.
std::vector<std::string> RecordedPackages();
// Takes `names` out of the record (the player chose to let them go).
void ForgetRecorded(const std::vector<std::string>& names);
// Without a record yet, records the list of `gameFolder` as it is now.
void RecordIfMissing(std::string_view gameFolder);

}  // namespace mount_list
