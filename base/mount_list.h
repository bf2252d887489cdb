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

#include "base/mount_list_text.h"

namespace mount_list {

std::string FilePath(std::string_view gameFolder);
// Where a write puts the new list before the rename replaces the old one.
std::string TemporaryPath(std::string_view gameFolder);

// Load: the file's text, cut at a terminator, normalised and ending with
// CR LF. A file that is missing or cannot be opened for reading and writing
// reads as CR LF.
std::string Load(std::string_view gameFolder);

// Replaces the file's whole content, without loading it first (the repair).
// Fails, leaving the old file byte for byte, when the list is read-only or
// held open by another program.
bool Write(std::string_view gameFolder, std::string_view text);

// Load, change, Write as one step. `change` gets the loaded text and returns
// the text to write. Returns whether the write succeeded.
bool Edit(std::string_view gameFolder, const std::function<std::string(const std::string& loaded)>& change);

// Deletes a temporary file left behind by a process that died mid-write.
void RemoveStrayTemporary(std::string_view gameFolder);

}  // namespace mount_list
