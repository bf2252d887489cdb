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

// A champion's data folder moved aside, beside itself: one rename on its
// own volume, whatever drive the program lies on ("Ahri" -> "Ahri.木棉暂存").
// The game looks up champions by name and never reads it; the program's own
// walks of Characters pass over it.
inline constexpr std::string_view kHeroStagingSuffix = ".木棉暂存";
inline std::string HeroStagingFolder(std::string_view game, std::string_view hero) {
  return CharactersFolder(game) + "\\" + std::string(hero) + std::string(kHeroStagingSuffix);
}

// Whether the game folder named by a journal or a job is there: kGone when
// its drive is there but the folder is not (deleted, moved), kUnreachable
// when not even its drive is (a removable or network drive not attached),
// for which what waits for it keeps waiting.
enum class Presence { kThere, kGone, kUnreachable };
Presence PresenceOf(std::string_view game);

// The packages of the Skins folder: its "*.zip" files (folders skipped, files
// of any attribute taken), in the order the file system lists them.
std::vector<std::string> ListedPackages(std::string_view game);

}  // namespace game_paths
