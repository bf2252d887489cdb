// What the game's own files below Game\DATA looked like when the program
// last looked: each file's path, size and last write time, for one game
// folder. Kept in Config between runs; when a fresh walk of the folder
// differs from it, a game update or repair has been at work, and the
// packages that cover what it touched may need the player's attention
// (update_impact.h). These are the pure rules; the walk and the file are the
// Windows side's.
//
// A game holds some 60,000 files there and the record lives in a 32-bit
// process: the paths are kept one after another in one string, each file
// an offset into it and its state, so a record is two allocations.
//
// The text form, GBK, lines joined by CR LF:
//
//   #游戏目录=D:\WeGameApps\英雄联盟
//   Characters\Ahri\Ahri.wad.client<TAB>1234567<TAB>133793024000000000
//
// the game folder, then one line per file: its path below Game\DATA as the
// file system spells it, its size in bytes and its last write time (a
// FILETIME, 100 ns since 1601), both decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game_files {

struct FileState {
  uint64_t size = 0;
  uint64_t lastWrite = 0;  // FILETIME as one number
  bool operator==(const FileState&) const = default;
};

// The first line of the text, before the game folder.
inline constexpr std::string_view kGameLinePrefix = "#游戏目录=";

// Whether `path` can be a file's path below Game\DATA as the walk gives it:
// components joined by "\" (a GBK character whose second byte is 0x5C is a
// letter, not a separator), none empty, "." or "..", each a name Windows
// allows (whole GBK characters, no control byte, no "/", ":", wildcard or
// quote), so nothing absolute, no drive and no stream.
bool IsRecordPath(std::string_view path);

// The order of a record: by the paths with their single-byte ASCII letters
// folded to lower case (the second byte of a GBK character never folded),
// as NTFS takes "Characters\Ahri" and "characters\AHRI" for one folder.
// Negative, 0 or positive, like std::string_view::compare on the folded
// forms.
int ComparePaths(std::string_view a, std::string_view b);
inline bool SamePath(std::string_view a, std::string_view b) { return ComparePaths(a, b) == 0; }

class Record {
 public:
  // The game folder the record was taken of, as the program's setting
  // spells it.
  const std::string& Game() const { return game_; }
  // Whether the record was taken of `game` (ASCII letters in any case, a
  // final "\" on either side ignored).
  bool IsFor(std::string_view game) const;

  size_t Size() const { return files_.size(); }
  // The i-th file in the record's order (ComparePaths).
  std::string_view Path(size_t i) const {
    return std::string_view(paths_).substr(files_[i].pathOffset, files_[i].pathLength);
  }
  const FileState& State(size_t i) const { return files_[i].state; }
  // The state of the file at `path` (any ASCII case); nothing when the
  // record has none.
  std::optional<FileState> Find(std::string_view path) const;

  // The same game folder and files, spelled alike.
  bool operator==(const Record& other) const;

 private:
  friend class Builder;
  friend bool ReplaceBelow(Record& record, std::string_view folder, const Record& walk);
  friend bool SetFile(Record& record, std::string_view path, std::optional<FileState> state);

  struct File {
    uint32_t pathOffset = 0, pathLength = 0;
    FileState state;
  };
  // Index of the first file whose path does not come before `path`.
  size_t LowerBound(std::string_view path) const;

  std::string game_;
  std::vector<File> files_;
  std::string paths_;  // the paths of files_, one after another
};

// Collects a record from a folder walk, file by file in any order.
class Builder {
 public:
  explicit Builder(std::string game);
  // Room for this many files and bytes of paths, when the walk knows them.
  void Reserve(size_t files, size_t pathBytes);
  // Adds one file. False, and nothing added, when the path is no record
  // path (IsRecordPath) or too long for the record (beyond 32,767 bytes).
  bool Add(std::string_view path, FileState state);
  // The record in its order. Of paths that differ only in ASCII case (a
  // case-sensitive folder can hold both) the first added is kept.
  Record Finish();

 private:
  Record record_;
};

// The text form. The game folder is written as it is; a file whose path
// IsRecordPath refuses is left out.
std::string Serialize(const Record& record);

// The record of a text. Nothing when the first line does not name a game
// folder (a file that is not a record, or one cut before its first line
// ended). A file line that is not three fields of the form above (damaged or
// edited by hand: a path IsRecordPath refuses, a number that is no decimal
// of 64 bits) is skipped; lines may end with CR LF, LF or nothing; the text
// is cut at a 0 byte or Ctrl-Z, as the program's other files are.
std::optional<Record> Parse(std::string_view text);

// What changed between two records of one game folder, by path (any ASCII
// case): files whose size or last write time differ, files that came and
// files that went. Paths as the record spells them (`after`'s for changed
// and added files, `before`'s for removed ones), each list in record order.
struct Difference {
  std::vector<std::string> changed, added, removed;
  bool Empty() const { return changed.empty() && added.empty() && removed.empty(); }
  bool operator==(const Difference&) const = default;
};
Difference Diff(const Record& before, const Record& after);

// Takes a fresh walk of one folder below Game\DATA (`folder`, such as
// "Characters\Ahri"; empty for all of it) into `record`: every file of the
// record below that folder goes, and every file of `walk` below it comes in
// (`walk`'s paths below Game\DATA, as a Builder collects them; its files
// elsewhere are ignored). The program does this after changing a folder
// itself, so that its own changes are never taken for the game's. False,
// and the record as it was, when `folder` is no record path.
bool ReplaceBelow(Record& record, std::string_view folder, const Record& walk);

// Takes one file as it is now into `record`: its state (`state`), or, with
// nothing, that it is gone. For the files the program writes one by one
// ("移至DATA"), each taken in as written. False, and the record as it was,
// when `path` is no record path.
bool SetFile(Record& record, std::string_view path, std::optional<FileState> state);

}  // namespace game_files
