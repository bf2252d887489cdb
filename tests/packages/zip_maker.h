// ZIP archives made by the tests themselves, with minizip's writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_packages {

struct ZipEntry {
  std::string name;  // stored as given ("/" or "\", GBK, or UTF-8 with utf8)
  std::string data;
  bool deflate = true;
  bool utf8 = false;  // sets general-purpose bit 11
  // Another compression method (BZip2 12, LZMA 14, AES 99, ...) stated in
  // the entry's headers, `data` stored as given in its place: nonsense that
  // only a reader that tries to decompress it would notice. -1: `deflate`.
  int method = -1;
  // Sets general-purpose bit 0 (a password) on the headers; `data` is
  // stored as given, not encrypted.
  bool encrypted = false;
};

bool MakeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// The bytes of `archive` (a whole ZIP file, without ZIP64 records or a
// comment) with `prefix` put in front. `adjusted`: its offsets then count
// from the new file's start, as `zip -A` leaves a self-extractor; else they
// still count from the archive's own start, as when a stub and an archive
// are only joined.
std::string WithPrefix(const std::string& archive, const std::string& prefix, bool adjusted);

// A package with one small file below `root` + "/Characters/" + hero + "/".
std::vector<ZipEntry> PackageEntries(const std::string& root, const std::string& hero,
                                     const std::string& marker = "skin");

// Three packages of three champions in a chain of conflicts: a and b hold
// one file of the game with other bytes, b and c another; a and c share
// nothing. Indexed 0 (a) to 2 (c).
std::vector<ZipEntry> ChainedPackageEntries(int index);

}  // namespace test_packages
