#include "packages/lost_mounts.h"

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
  const mount_list::MountedLines mounted(mount_list::Peek(game));
  for (const std::string& package : mount_list::RecordedPackages()) {
    if (!mounted.Contains(package) && folder_ops::IsFile(game_paths::SkinPath(game, package))) {
      lost.push_back(package);
    }
  }
  return lost;
}

std::string Question(size_t count) {
  return "挂载列表已被游戏更新或修复覆盖，" + std::to_string(count) + " 个皮肤已失效，是否重新挂载？";
}

void Remount(packages::PackageUi& ui, const std::vector<std::string>& names) {
  const std::string game = paths::GameFolder();
  // Only what is still missing and still there: the list may have changed
  // since the question.
  std::vector<std::string> back;
  const mount_list::MountedLines mounted(mount_list::Load(game));
  for (const std::string& package : names) {
    if (!mounted.Contains(package) && folder_ops::IsFile(game_paths::SkinPath(game, package))) {
      back.push_back(package);
    }
  }
  if (!back.empty() && !package_import::MountPackages(game, back)) {
    ui.Show(kRemountFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
}

void Forget(const std::vector<std::string>& names) { mount_list::ForgetRecorded(names); }

}  // namespace lost_mounts
