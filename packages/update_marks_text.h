// The packages a game update touched, as the program keeps them between
// runs (update_marks.h reads and writes the file): each package with the
// identity of its file when the update was found (file_identity.h: the mark
// goes once the file there is another one), whether the player has been
// asked about it, whether its champion's folder gained or lost files, and
// the game's files it covers that the update changed or removed (the first
// kKeptFiles, for 检查挂载). These are the pure rules of the text.
//
// GBK, lines joined by CR LF, the game folder first, then one line per
// package, its fields joined by tabs and its files by "|":
//
//   #游戏目录=D:\WeGameApps\英雄联盟
//   阿狸.zip<TAB>a-1f-3e8-1d9...-1d9...<TAB>1<TAB>0<TAB>Characters\Ahri\Ahri.dds|Characters\Ahri\x.bin
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace update_marks {

inline constexpr size_t kKeptFiles = 20;
inline constexpr std::string_view kGameLinePrefix = "#游戏目录=";

struct Mark {
  std::string package;   // file name in Game\Skins
  std::string identity;  // files::IdentityText of the file when marked
  bool asked = false;    // the player has been asked whether to pause it
  bool heroFolderChanged = false;
  std::vector<std::string> files;  // paths below Game\DATA
  bool operator==(const Mark&) const = default;
};

struct Marks {
  std::string game;
  std::vector<Mark> marks;
  bool operator==(const Marks&) const = default;
};

std::string Serialize(const Marks& marks);

// Nothing when the first line names no game folder. A package line that is
// not of the form above (a name IsPackageName refuses, a flag that is not
// 0 or 1, a file that is no record path) is skipped; a package named twice
// keeps its first line. Cut at a 0 byte or Ctrl-Z, as the program's other
// files are.
std::optional<Marks> Parse(std::string_view text);

}  // namespace update_marks
