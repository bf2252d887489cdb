// The text of the game's mount list (Game\ClientZips.txt): one archive path
// per line, relative to the Game folder, lines joined by CR LF. These are the
// pure rules; base/mount_list.h reads and writes the file.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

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

// Whether a line of the text names the package: the whole line is
// "Skins\<name>", ASCII letters compared without regard to case (the game's
// file system ignores it too). CR and LF end a line whatever byte stands
// before them, so a stray GBK lead byte written by another tool at the end of
// a line cannot swallow the line break. A longer line ("Skins\a.zip.zip") or
// one with more in front ("MySkins\a.zip") names another archive.
bool IsMounted(std::string_view text, std::string_view packageName);

// IsMounted for many packages of one text: the text is split once, and each
// question is a lookup (the list view asks it for every package).
class MountedLines {
 public:
  explicit MountedLines(std::string_view text);
  bool Contains(std::string_view packageName) const;

 private:
  std::unordered_set<std::string> folded_;  // every line, ASCII letters folded
};

// The text followed directly by the mount line, with no line break after it.
std::string AppendMountLine(std::string_view text, std::string_view packageName);

// Removes every line that IsMounted counts for the package, wherever it
// stands (first, last, in between), each with one line break next to it: the
// one after it, or for a last line without one, the one before it. Every
// other byte stays as it was.
std::string RemoveMountLine(std::string_view text, std::string_view packageName);

// The packages the text's mount lines name ("Skins\\<name>", the prefix in any
// case), in order, each once.
std::vector<std::string> MountedPackages(std::string_view text);

// The text without any mount line: only the game's own lines stay, byte for
// byte, as RemoveMountLine leaves them.
std::string RemoveAllMountLines(std::string_view text);

// The package of every mount line, in order, as each line spells it,
// repeats included ("Skins\a.zip" twice gives "a.zip" twice).
std::vector<std::string> MountLineNames(std::string_view text);

// Keeps the first line that IsMounted counts for the package and removes
// the others as RemoveMountLine removes them: one package, one line.
std::string KeepFirstMountLine(std::string_view text, std::string_view packageName);

}  // namespace mount_list
