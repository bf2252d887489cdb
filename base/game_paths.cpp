#include "base/game_paths.h"

#include "base/folder_listing.h"

namespace game_paths {

std::vector<std::string> ListedPackages(std::string_view game) { return files::FileNames(SkinsFolder(game) + "\\*.zip"); }

}  // namespace game_paths
