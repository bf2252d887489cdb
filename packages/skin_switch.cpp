/*
 * Carries out a switch or a full pause of one hero's packages against the game folder and reports
 * the outcome to the player. Choose and ChoosePauseAll run the change and hand its Result to Tell,
 * which picks the status text or the box. Switch and PauseAll share one pattern: read the packages
 * from disk, return early if the list already says what is wanted, otherwise edit it and check it
 * by reading it again. No state is kept between calls, so each command works from the disk as it
 * finds it.
 */
#include "packages/skin_switch.h"

#include <windows.h>

#include <optional>

#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "packages/mount_switch.h"

namespace skin_switch {
namespace {

// CompareStringA returns 0 when it fails, which is not CSTR_LESS_THAN, so such a pair counts as
// equal and keeps its earlier order in the stable sort.
bool LocaleBefore(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_USER_DEFAULT, 0, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
}

// The list, read back as the game reads it, holds `mounted` and none of
// `paused`; a list that cannot be read says nothing.
bool ListSays(std::string_view game, std::string_view mounted, const std::vector<std::string>& paused) {
  std::optional<std::string> list = mount_list::Read(game);
  if (!list) return false;
  const mount_list::MountedLines lines(*list);
  // PauseAll passes an empty `mounted`, since it expects no particular package to be there.
  if (!mounted.empty() && !lines.Contains(mounted)) return false;
  for (const std::string& name : paused) {
    if (lines.Contains(name)) return false;
  }
  return true;
}

std::string WithNextStart(std::string status, bool gameRunning) {
  if (gameRunning) status += "，" + std::string(kNextStart);
  return status;
}

// `status` is used only for kSwitched, so callers may build it before knowing the result. A
// missing package also refreshes the list, because the rows shown no longer match the folder.
void Tell(packages::PackageUi& ui, Result result, std::string status) {
  switch (result) {
    case Result::kSwitched:
      ui.RefreshList();
      ui.ShowStatus(status);
      return;
    case Result::kPackageMissing:
      ui.RefreshList();
      ui.Show(mount_switch::kPackageMissing, packages::kErrorBox);
      return;
    case Result::kListFailed:
      ui.Show(kFailed, packages::kErrorBox);
      return;
  }
}

}  // namespace

std::vector<Package> ReadPackages(std::string_view game) {
  std::vector<Package> packages;
  std::vector<std::string> names = game_paths::ListedPackages(game);
  if (names.empty()) return packages;
  const mount_list::MountedLines mounted(mount_list::Load(game));
  const ini::Snapshot heroes = settings::ReadSnapshot(settings::HeroNameFile());
  packages.reserve(names.size());
  for (std::string& name : names) {
    // Hero and mount state are looked up before the name is moved into the package; moved earlier,
    // the lookups would see an emptied string.
    Package package;
    package.hero = settings::ReadFrom(heroes, name, settings::kKey);
    package.mounted = mounted.Contains(name);
    package.name = std::move(name);
    packages.push_back(std::move(package));
  }
  return packages;
}

std::vector<MenuHero> Menu(std::string_view game) { return MenuOf(ReadPackages(game)); }

std::vector<MenuHero> MenuOf(const std::vector<Package>& packages) { return BuildMenu(packages, LocaleBefore); }

Result Switch(std::string_view game, std::string_view package) {
  // A line for an archive that is gone would point the game at nothing.
  if (package.empty() || !folder_ops::IsFile(game_paths::SkinPath(game, package))) return Result::kPackageMissing;
  // Empty when the package has no known hero: it is then mounted and nothing is paused.
  const std::vector<std::string> others = SameHeroOthers(ReadPackages(game), package);
  // Already so: nothing to write (a list the game holds is not touched).
  if (ListSays(game, package, others)) return Result::kSwitched;
  // The new text is built from what Edit passes in, not from the text ListSays read before.
  bool written = mount_list::Edit(
      game, [&](const std::string& loaded) { return SwitchedText(loaded, package, others); });
  return written && ListSays(game, package, others) ? Result::kSwitched : Result::kListFailed;
}

// A hero without packages gives an empty `paused`, so any readable list already satisfies ListSays
// and nothing is written.
Result PauseAll(std::string_view game, std::string_view hero) {
  const std::vector<std::string> paused = PackagesOf(ReadPackages(game), hero);
  if (ListSays(game, {}, paused)) return Result::kSwitched;
  bool written = mount_list::Edit(game, [&](const std::string& loaded) { return PausedText(loaded, paused); });
  return written && ListSays(game, {}, paused) ? Result::kSwitched : Result::kListFailed;
}

std::string SwitchedStatus(std::string_view package, bool gameRunning) {
  return WithNextStart("已切换到 " + std::string(package), gameRunning);
}

std::string PausedAllStatus(std::string_view hero, bool gameRunning) {
  return WithNextStart("已暂停" + std::string(hero) + "的全部皮肤", gameRunning);
}

// `gameRunning` changes only the wording; the write is attempted either way.
void Choose(packages::PackageUi& ui, std::string_view package, bool gameRunning) {
  Tell(ui, Switch(paths::GameFolder(), package), SwitchedStatus(package, gameRunning));
}

void ChoosePauseAll(packages::PackageUi& ui, std::string_view hero, bool gameRunning) {
  Tell(ui, PauseAll(paths::GameFolder(), hero), PausedAllStatus(hero, gameRunning));
}

}  // namespace skin_switch
