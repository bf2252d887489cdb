/*
 * Finds packages that dropped out of the mount list, words the question about them, and mounts
 * them again or forgets them. The names Find returns are the input of the other functions. Nothing
 * is kept here between the calls, so Remount reads the list afresh before it writes.
 */
#include "packages/lost_mounts.h"

#include <optional>

#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "packages/package_import.h"

namespace lost_mounts {

std::string RecordFile() { return settings::ConfigFolder() + "\\挂载记录.txt"; }

std::vector<std::string> Find(const std::string& game) {
  std::vector<std::string> lost;
  if (game.empty()) return lost;
  for (std::string& package : mount_list::RecordedButNotListed(game)) {
    // A package whose archive is gone could not be mounted again, so it is not offered.
    if (folder_ops::IsFile(game_paths::SkinPath(game, package))) lost.push_back(std::move(package));
  }
  return lost;
}

std::string Question(const std::vector<std::string>& names) {
  std::string text = "挂载列表被改动过（可能是游戏更新或修复），以下 " + std::to_string(names.size()) +
                     " 个皮肤已不再挂载：\r\n";
  for (const std::string& name : names) text += "\r\n" + name;
  text += "\r\n\r\n是否重新挂载？";
  return text;
}

void Remount(packages::PackageUi& ui, const std::vector<std::string>& names) {
  const std::string game = paths::GameFolder();
  // Only what is still missing and still there: the list may have changed
  // since the question.
  std::optional<std::string> list = mount_list::Read(game);
  if (!list) {
    ui.Show(kRemountFailed, packages::kErrorBox);
    return;
  }
  std::vector<std::string> back;
  const mount_list::MountedLines mounted(*list);
  for (const std::string& package : names) {
    if (!mounted.Contains(package) && folder_ops::IsFile(game_paths::SkinPath(game, package))) {
      back.push_back(package);
    }
  }
  // Empty when every name is mounted again already or has lost its archive: no write is made then,
  // only the refresh. With two names, one of them back in the list, just the other is mounted.
  if (!back.empty() && !package_import::MountPackages(game, back)) {
    ui.Show(kRemountFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
}

void Forget(const std::vector<std::string>& names) { mount_list::ForgetRecorded(names); }

}  // namespace lost_mounts
