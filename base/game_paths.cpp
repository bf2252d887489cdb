#include "base/game_paths.h"

#include "base/folder_listing.h"
#include "base/folder_ops.h"

namespace game_paths {

std::vector<std::string> ListedPackages(std::string_view game) { return files::FileNames(SkinsFolder(game) + "\\*.zip"); }

Presence PresenceOf(std::string_view game) {
  if (game.empty()) return Presence::kGone;
  if (folder_ops::IsFolder(game)) return Presence::kThere;
  // "D:\..." whose drive is there: the folder itself has gone.
  if (game.size() >= 3 && game[1] == ':' && game[2] == '\\' && folder_ops::IsFolder(game.substr(0, 3))) {
    return Presence::kGone;
  }
  return Presence::kUnreachable;
}

}  // namespace game_paths
