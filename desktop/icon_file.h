// The bytes of an .ico file.
#pragma once

#include <optional>
#include <string_view>

namespace icon_file {

// The image of the file's first directory entry (16 bytes at offset 6: its
// size at +8 and its offset at +12, little-endian), or nothing when the file
// is too short or the image lies outside it.
std::optional<std::string_view> FirstImage(std::string_view file);

// The image to show at `pixels` × `pixels`: of the directory's entries (as
// many as the file holds, a width byte of 0 meaning 256) whose image lies
// inside the file, the smallest at least that wide, else the widest. Nothing
// when no entry is usable.
std::optional<std::string_view> ImageFor(std::string_view file, int pixels);

}  // namespace icon_file
