// Whether a process's image file lies inside the game's own folder: the
// rules on the text of two paths, without asking the system. The caller
// (game_process.h) hands in full paths in their long form, upper-cased by the
// system's own table; this part takes off the prefixes that name the same
// file in another spelling and compares what is left.
#pragma once

#include <string>
#include <string_view>

namespace game_image_path {

// The folder below the game folder whose programs are the game: the
// launcher (lol.launcher_tencent.exe) sits above it and is not the game.
inline constexpr std::wstring_view kGameSubfolder = L"Game";

// A path in a form two spellings of one path share: "\\?\", "\\.\" and
// "\??\" taken off ("\\?\UNC\server\share" becomes "\\server\share"), "/"
// read as "\", repeated separators after the start made one, trailing
// separators dropped, and ASCII letters upper-cased. "." and ".." are left
// as they are: the system resolves them before a path gets here.
std::wstring Comparable(std::wstring_view path);

// Whether `image` names a file at any depth below `gameFolder`\Game: the
// folder's path, then "\Game\", then at least one more character. A folder
// whose name only starts the same ("D:\英雄联盟2\Game\x.exe" for
// "D:\英雄联盟") is another folder. An empty game folder holds nothing.
bool InGameFolder(std::wstring_view image, std::wstring_view gameFolder);

// The file name of a path: what follows its last "\" or "/".
std::wstring_view FileName(std::wstring_view path);

}  // namespace game_image_path
