// What tells a file from another that merely looks like it. A package
// extracted again from the same download has the same name, size and
// last-write time (extractors keep the stored time), and a damaged copy
// often has the right size: those three cannot tell them apart. What no
// copy keeps is the volume's index of the file (a new file gets a new one)
// and its change time, which NTFS and Linux both stamp at every write and
// every change of the other times, and which no extractor can set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace files {

struct Identity {
  uint32_t volume = 0;   // the volume's serial number
  uint64_t index = 0;    // the file's index on it
  uint64_t size = 0;
  uint64_t lastWrite = 0;  // FILETIME as one number
  uint64_t changed = 0;    // the change time, FILETIME as one number
  bool operator==(const Identity&) const = default;
};

// The file at `path` as it is now; nothing when no file (or a folder) is
// there. Asks for attributes only: a file the game holds open answers too.
std::optional<Identity> IdentityOf(std::string_view path);

// The identity as a short text for a settings file ("v-i-s-w-c" in hex).
std::string IdentityText(const Identity& identity);

}  // namespace files
