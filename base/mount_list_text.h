// The text of the game's mount list (Game\ClientZips.txt): one archive path
// per line, relative to the Game folder, lines joined by CR LF. These are the
// pure rules; core/mount_list.h reads and writes the file.
#pragma once

#include <string>
#include <string_view>

namespace mount_list {

inline constexpr std::string_view kLineBreak = "\r\n";
inline constexpr std::string_view kMountPrefix = "Skins\\";

// Collapses runs of blank lines to one line break, then drops line breaks in
// pairs while the text both starts and ends with one.
std::string Normalise(std::string_view text);

// What Load makes of the file's bytes: cut at the first 0 or Ctrl-Z,
// normalised, and always ending with CR LF (an empty file gives CR LF).
std::string FromFileBytes(std::string_view bytes);

// "Skins\" + package name.
std::string MountLine(std::string_view packageName);

// Whether "Skins\<name>" occurs anywhere in the text, ASCII letters compared
// without regard to case. Line boundaries are not looked at.
bool IsMounted(std::string_view text, std::string_view packageName);

// The text followed directly by the mount line, with no line break after it.
std::string AppendMountLine(std::string_view text, std::string_view packageName);

// Removes every CR LF + mount line that ends a line (followed by CR LF or the
// end of the text), comparing bytes exactly. A mount line that stands first
// in the text, or a longer line that starts with it, stays.
std::string RemoveMountLine(std::string_view text, std::string_view packageName);

}  // namespace mount_list
