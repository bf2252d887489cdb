// The game's mount list file, Game\ClientZips.txt, and the program-wide copy
// of its text.
//
// Every change is one Load-change-Write step taken under a single lock, so two
// operations on different threads can never lose each other's lines. Writing
// goes to a temporary file beside the list that then replaces it with one
// rename: the game never finds its list missing or half written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/mount_list_text.h"

namespace mount_list {

std::string FilePath(std::string_view gameFolder);
std::string TemporaryPath(std::string_view gameFolder);

// Reads the file as Load does, without touching the program-wide text. A file
// that is missing or cannot be opened for reading and writing reads as CR LF.
std::string ReadText(std::string_view gameFolder);

// Replaces the file's whole content. Fails, leaving the old file byte for
// byte, when the list is read-only or held open by another program.
bool WriteText(std::string_view gameFolder, std::string_view text);

// Deletes a temporary file left behind by a process that died mid-write.
void RemoveStrayTemporary(std::string_view gameFolder);

// Load: reads the file and makes it the program-wide text, which it returns.
std::string Load(std::string_view gameFolder);

// The program-wide text as last loaded or written.
std::string Current();

// Mounted test on the program-wide text.
bool IsMountedNow(std::string_view packageName);

enum class Keep {
  Written,  // the written text becomes the program-wide text
  Loaded,   // the program-wide text stays as Load made it
};

// Load, change, Write as one step. `change` gets the loaded text and returns
// the text to write. Returns whether the write succeeded; on failure the
// program-wide text stays as loaded.
bool Edit(std::string_view gameFolder, const std::function<std::string(const std::string& loaded)>& change,
          Keep keep = Keep::Written);

// Writes `text` without loading first (the repair), under the same lock;
// the program-wide text is left alone.
bool Replace(std::string_view gameFolder, std::string_view text);

}  // namespace mount_list
