// Reading what a package holds from its ZIP central directory alone: the
// directory lies at the archive's end and lists every entry with its size
// and CRC-32, so a package of any size is looked at in two reads
// (zip_directory.h), none of its data decompressed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "packages/package_contents.h"

namespace central_directory {

// The contents of the archive at `path` (package_contents.h). Not readable
// when the file is missing, is not a ZIP archive, or its directory breaks
// off before its last entry.
package_contents::Contents Read(const std::string& path);

// The bytes in front of the archive at `path` that its own offsets do not
// count (zip_directory::Location::prefix): 0 for a plain archive and for a
// self-extractor whose offsets were adjusted; nothing when the file cannot
// be read or holds no end record.
std::optional<uint64_t> BytesInFront(const std::string& path);

}  // namespace central_directory
