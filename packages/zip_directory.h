// The central directory of a ZIP archive, parsed from its bytes: where it
// lies (from the end-of-directory record at the archive's end, ZIP64 too)
// and its records. Reading a package's contents needs only this, a few
// reads whatever its size; minizip walks the same records field by field,
// which for a few hundred thousand entries takes seconds. The archive is
// the player's download: every length is checked against what is there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zip_directory {

// Where to look for the end record: the last kTailBytes of the archive (the
// record, a comment of up to 65,535 bytes, and the ZIP64 records before it).
inline constexpr uint64_t kTailBytes = 22 + 65535 + 20 + 56;

struct Location {
  uint64_t offset = 0;   // where the directory starts in the file
  uint64_t size = 0;     // its bytes
  uint64_t entries = 0;  // its records
  // Bytes in front of the archive that its own offsets do not count: junk,
  // or a self-extractor whose offsets were not adjusted. The directory's
  // stated offset is then this much short of where it lies. 0 for a plain
  // archive and for a self-extractor whose offsets count from the file's
  // start; also 0 when the stated offset lies beyond the directory, which
  // no reader can make sense of.
  uint64_t prefix = 0;
};

// `tail`: the last tail.size() bytes of a file of `fileSize` bytes. The
// directory is taken to end where the end record (or the ZIP64 end record)
// starts, as minizip takes it, so data put in front of the archive does not
// move it. Nothing when no end record is found or the numbers cannot be.
std::optional<Location> Locate(std::string_view tail, uint64_t fileSize);

struct Entry {
  std::string_view name;  // as stored, in the directory's bytes
  bool utf8 = false;  // general-purpose bit 11: the name is UTF-8
  uint64_t size = 0;  // uncompressed (ZIP64 extra field when stored there)
  uint32_t crc = 0;
  uint16_t method = 0;  // compression method
  uint16_t flags = 0;   // general-purpose bits
};

// The first `entries` records of `directory` (names pointing into it).
// Nothing when one of them is cut off or is not a directory record.
std::optional<std::vector<Entry>> Parse(std::string_view directory, uint64_t entries);

// Whether the game can read an entry's data, from its record's method and
// general-purpose bits: it inflates stored (0) and deflated (8) data and
// knows no password. Archivers offer more (BZip2, LZMA, PPMd, Deflate64,
// a password, AES as method 99); such an entry is whole, yet unreadable.
enum class Storage {
  kReadable,
  kUnsupportedMethod,  // any method but stored and deflated
  kEncrypted,          // bit 0: a password (ZipCrypto, or AES whatever its method)
};
Storage StorageOf(uint16_t method, uint16_t flags);

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;

}  // namespace zip_directory
