// The jobs the running game blocked, kept for after the game: their text in
// Config\待办.txt, and the words the skin list shows for them. These are the
// pure rules; pending_jobs.h reads and writes the file and runs the jobs.
//
// The file is GBK text, one job per line, lines joined by CR LF, each line
// five fields joined by a tab (no file name holds one):
//
//   删除<TAB>a.zip<TAB>1234567<TAB>133793024000000000<TAB>D:\WeGameApps\英雄联盟
//
// the kind (删除, 全部删除 or 移至DATA), the package's file name, the
// package as it was when the job was kept: its size in bytes and its last
// write time (a FILETIME, 100 ns since 1601, as a decimal number), and the
// game folder it was kept for. A job whose package no longer has both is
// not run: the player has replaced or removed that package meanwhile. A job
// runs only at its own game folder: the player may have pointed the program
// at another install with a package of the same name. Lines of an older
// version have only the first four fields; their jobs belong to whichever
// game folder the program is at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pending_jobs {

enum class Kind {
  kRemove,      // 删除皮肤
  kRemoveAll,   // a package 全部删除 could not remove while the game ran
  kMoveToData,  // 移至DATA
};

// The kinds as the file writes them.
inline constexpr std::string_view kRemoveWord = "删除";
inline constexpr std::string_view kRemoveAllWord = "全部删除";
inline constexpr std::string_view kMoveToDataWord = "移至DATA";

// The skin list's state column for a package with a job waiting.
inline constexpr char kPendingRemoval[] = "待删除";
inline constexpr char kPendingMove[] = "待移至DATA";

// A package as it lay in the Skins folder when the job was kept.
struct Identity {
  uint64_t size = 0;
  uint64_t lastWrite = 0;  // FILETIME as one number
  bool operator==(const Identity&) const = default;
};

struct Job {
  Kind kind = Kind::kRemove;
  std::string package;  // file name in Game\Skins
  Identity identity;
  std::string game;     // the game folder; empty for a job of an older version
  bool operator==(const Job&) const = default;
};

std::string_view Word(Kind kind);
// kPendingRemoval for both removals, kPendingMove for 移至DATA.
std::string_view StateWord(Kind kind);

// Whether `name` can be a package's file name in the Skins folder: not empty,
// not "." or "..", whole GBK characters only, and no path separator, drive
// colon, wildcard, tab or other character Windows allows in no file name (a
// double-byte character whose second byte is 0x5C is a letter, not a
// separator). A job names the file it deletes: a name that could reach
// outside the Skins folder is never read from the file.
bool IsPackageName(std::string_view name);

// Whether `path` can be a game folder a job names: an absolute path ("D:\..."
// or "\\server\..."), whole GBK characters, no control character and no
// character Windows allows in no path.
bool IsGameFolder(std::string_view path);

// Whether two jobs do the same to the same package of the same game folder:
// the same kind of work (删除 and 全部删除 both remove it) and names that the
// file system takes for one file (ASCII letters in any case).
bool SameWork(const Job& a, const Job& b);
// Whether the job's package is `package` (ASCII letters in any case).
bool IsFor(const Job& job, std::string_view package);
// Whether the job runs at the game folder `game`: its own, or any for a job
// of an older version.
bool IsAt(const Job& job, std::string_view game);

// The file's text: one line per job, each ending with CR LF. Jobs whose name
// IsPackageName refuses, or whose game folder IsGameFolder refuses, are left
// out.
std::string Serialize(const std::vector<Job>& jobs);

// The jobs of the file's text, in order. A line that is not four fields of
// the form above, or of the older four fields (a damaged or hand-edited
// line) is skipped; lines may end
// with CR LF, LF or nothing. A job that does the same work as one before it
// is skipped too. The text is cut at a 0 byte or Ctrl-Z, as the program's
// other text files are.
std::vector<Job> Parse(std::string_view text);

// The state word the skin list of the game folder `game` shows for
// `package`: that of its first job there, or empty when none waits.
std::string_view StateOf(const std::vector<Job>& jobs, std::string_view game, std::string_view package);

}  // namespace pending_jobs
