// What a package holds, as its ZIP central directory lists it: each file's
// path as the game sees it, its size and CRC-32, and the champion the
// package is for. The rules here are pure; central_directory.h reads them
// from an archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace package_contents {

// One file entry of a package. Its key (GamePathKey of its name) is kept in
// Contents::keys with every other: a package of thousands of entries is a
// handful of allocations, not one per entry.
struct FileEntry {
  uint32_t keyOffset = 0, keyLength = 0;
  uint64_t size = 0;
  uint32_t crc = 0;
};

struct Contents {
  // The central directory was read to its end. An archive that cannot be
  // opened, or whose directory breaks off, holds no entries here.
  bool readable = false;
  // File entries with a safe name (folders left out), in archive order.
  std::vector<FileEntry> files;
  std::string keys;  // the keys of `files`, one after another
  std::string_view Key(const FileEntry& file) const {
    return std::string_view(keys).substr(file.keyOffset, file.keyLength);
  }
  // The champion folder a single import would take (HeroFolder), as the
  // archive spells it; empty when there is none.
  std::string heroFolder;
  // Entries whose names would land outside the package's folder, or that
  // code page 936 cannot hold; the first of them as stored.
  size_t unsafeEntries = 0;
  std::string firstUnsafeEntry;
  // The first file entry whose data the game cannot read though it is
  // whole: compressed otherwise than stored or deflated, or behind a
  // password (zip_directory::StorageOf); its name in code page 936 and its
  // record's method and general-purpose bits. Empty when there is none.
  std::string firstUnreadableData;
  uint16_t unreadableMethod = 0;
  uint16_t unreadableFlags = 0;
};

// The path of an entry as the game looks it up, comparable between
// packages: components as archive_entry::TargetOf makes them ("/" and "\"
// alike, empty and "." components dropped), joined by "\", ASCII letters
// folded to lower case (a GBK character's second byte is never folded), and
// a leading "game\" taken off, so "Game/DATA/Characters/Ahri/x.dds" and
// "data\characters\ahri\X.DDS" give the same key
// "data\characters\ahri\x.dds". Nothing for an unsafe name.
std::optional<std::string> GamePathKey(std::string_view entryName);

// Whether a key lies in the game's data ("data\..."): the files two packages
// can fight over. A readme at a package's top is no concern of the game's.
bool IsGameData(std::string_view key);

// The champion folder of a package from its entry names, chosen as a single
// import chooses it from the unpacked folders: below
// "Game\DATA\Characters" when the package has that folder, else below
// "DATA\Characters" (names compared without regard to ASCII case); the
// first folder there, passing over names that start with ".", in the order
// Windows lists a folder (NTFS: by the upper-cased name). Empty when there
// is none. A folder is a name followed by more components, or a folder entry.
std::string HeroFolder(const std::vector<std::string>& entryNames);

// The same choice made entry by entry, from relative paths as
// archive_entry::TargetOf makes them.
class HeroChooser {
 public:
  void Add(std::string_view relativePath, bool folder);
  std::string Result() const;

 private:
  bool gameRoot_ = false;  // the package has Game\DATA\Characters
  std::string underGame_, underData_;  // the first folder listed below each
};

// Collects entries into a Contents: call Add for every entry in archive
// order (names as stored, converted to code page 936), then Finish.
class Builder {
 public:
  // `convertible`: false for a UTF-8 name that code page 936 cannot hold.
  void Add(std::string_view name, uint64_t size, uint32_t crc, bool convertible = true);
  Contents Finish(bool readable);
  // Room for this many entries, when the count is known.
  void Reserve(size_t entries);

 private:
  Contents contents_;
  HeroChooser hero_;
  std::string path_;  // the entry being added, as a relative path
};

}  // namespace package_contents
