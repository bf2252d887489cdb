#include "packages/skin_removal.h"

#include <windows.h>

#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "packages/character_snapshot.h"
#include "packages/hero_names.h"

namespace skin_removal {

using packages::PackageUi;

bool RemovePackage(PackageUi& ui, std::string_view fileName) {
  const std::string game = paths::GameFolder();
  const std::string hero = settings::Read(settings::HeroNameFile(), fileName, settings::kKey);
  const std::string key = hero_names::Key(hero);
  // The line goes first: the game is never pointed at a file that is gone.
  bool written = mount_list::Edit(
      game, [&](const std::string& loaded) { return mount_list::RemoveMountLine(loaded, fileName); });
  if (!written) {
    ui.Show(kFailed, packages::kErrorBox);
    return false;
  }
  if (!key.empty()) folder_ops::RemoveFolderTree(game_paths::CharactersFolder(game) + "\\" + key);
  DeleteFileA(game_paths::SkinPath(game, fileName).c_str());
  ui.RefreshList();
  return true;
}

void RemoveOne(PackageUi& ui, std::string_view fileName) {
  if (fileName.empty()) return;
  if (ui.Show(kQuestion, packages::kQuestionBox) != packages::kYes) return;
  if (!RemovePackage(ui, fileName)) return;
  character_snapshot::Restore(paths::GameFolder());
  ui.RefreshList();
}

void RemoveAll(PackageUi& ui) {
  const std::string game = paths::GameFolder();
  // As many passes as the list has rows, each on the package listed first;
  // one that cannot be removed stays first and is tried again.
  const size_t rows = game_paths::ListedPackages(game).size();
  for (size_t pass = 0; pass < rows; ++pass) {
    std::vector<std::string> listed = game_paths::ListedPackages(game);
    if (listed.empty()) break;
    RemovePackage(ui, listed.front());
  }
  character_snapshot::Restore(game);
  ui.RefreshList();
}

}  // namespace skin_removal
