// Where an archive entry may be written: the check that keeps a hostile
// archive from placing files outside the folder it is unpacked into.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace archive_entry {

struct Target {
  std::string relativePath;  // components joined by "\", never empty
  bool folder = false;       // the name ended with a separator
};

// Maps an entry name (GBK) to a path relative to the destination. Both "/"
// and "\" separate components; a GBK trail byte 0x5C is not a separator.
// Gives nothing for a name that would land outside the destination or names
// nothing: absolute ("/x", "\x", "\\server\x"), a drive letter or any other
// colon ("C:x", "a/C:/x", streams), a NUL or other control byte, a ".."
// component, a component of dots
// and spaces only (Windows trims those down to "." or ".."), or a name
// made only of separators and "." components. Empty and "." components are
// dropped.
std::optional<Target> TargetOf(std::string_view entryName);

}  // namespace archive_entry
