// Paths into the game folder that the package operations share.
#pragma once

#include <string>
#include <string_view>

namespace game_paths {

inline std::string SkinsFolder(std::string_view game) { return std::string(game) + "\\Game\\Skins"; }
inline std::string SkinPath(std::string_view game, std::string_view packageName) {
  return SkinsFolder(game) + "\\" + std::string(packageName);
}
inline std::string DataFolder(std::string_view game) { return std::string(game) + "\\Game\\DATA"; }
inline std::string CharactersFolder(std::string_view game) { return DataFolder(game) + "\\Characters"; }

}  // namespace game_paths
