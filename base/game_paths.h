// Paths into the game folder, and the packages it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game_paths {

inline std::string SkinsFolder(std::string_view game) { return std::string(game) + "\\Game\\Skins"; }
inline std::string SkinPath(std::string_view game, std::string_view packageName) {
  return SkinsFolder(game) + "\\" + std::string(packageName);
}
inline std::string DataFolder(std::string_view game) { return std::string(game) + "\\Game\\DATA"; }
inline std::string CharactersFolder(std::string_view game) { return DataFolder(game) + "\\Characters"; }

// The packages of the Skins folder: its "*.zip" files (folders skipped, files
// of any attribute taken), in the order the file system lists them.
std::vector<std::string> ListedPackages(std::string_view game);

}  // namespace game_paths
