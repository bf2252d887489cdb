// ZIP archives made by the tests themselves, with minizip's writer.
#pragma once

#include <string>
#include <vector>

namespace test_packages {

struct ZipEntry {
  std::string name;  // stored as given ("/" or "\", GBK, or UTF-8 with utf8)
  std::string data;
  bool deflate = true;
  bool utf8 = false;  // sets general-purpose bit 11
};

bool MakeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// A package with one small file below `root` + "/Characters/" + hero + "/".
std::vector<ZipEntry> PackageEntries(const std::string& root, const std::string& hero,
                                     const std::string& marker = "skin");

// Three packages of three champions in a chain of conflicts: a and b hold
// one file of the game with other bytes, b and c another; a and c share
// nothing. Indexed 0 (a) to 2 (c).
std::vector<ZipEntry> ChainedPackageEntries(int index);

}  // namespace test_packages
