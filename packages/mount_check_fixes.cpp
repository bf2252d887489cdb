/*
 * Carries out two repairs of the mount list, each deciding from the disk as it is at that moment
 * and not from the finding that led to it. Both count the lines naming the package, return true
 * early when nothing is left to change, edit the list, then load it again and count once more. The
 * list view is refreshed before the status line is shown.
 */
#include "packages/mount_check_fixes.h"

#include <string>

#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "packages/mount_switch.h"

namespace mount_check_fixes {
namespace {

// How many lines of `text` name the package (IsMounted's rule).
size_t LinesNaming(const std::string& text, std::string_view name) {
  size_t count = 0;
  for (const std::string& line : mount_list::MountLineNames(text)) {
    // Each name is turned back into a line of its own, because IsMounted answers only yes or no
    // for a whole text.
    if (mount_list::IsMounted(mount_list::MountLine(line), name)) ++count;
  }
  return count;
}

}  // namespace

bool RemoveMissingLine(packages::PackageUi& ui, std::string_view name) {
  const std::string game = paths::GameFolder();
  if (folder_ops::IsFile(game_paths::SkinPath(game, name))) {
    ui.Show(kArchiveIsThere, packages::kInfoBox);
    ui.RefreshList();
    return false;
  }
  // Taken out since the check: nothing left to do.
  if (LinesNaming(mount_list::Load(game), name) == 0) {
    ui.RefreshList();
    return true;
  }
  bool written = mount_list::Edit(
      game, [&](const std::string& loaded) { return mount_list::RemoveMountLine(loaded, name); });
  if (!written || LinesNaming(mount_list::Load(game), name) != 0) {
    ui.Show(mount_switch::kFailed, packages::kErrorBox);
    return false;
  }
  ui.RefreshList();
  ui.ShowStatus(kLineRemoved);
  return true;
}

bool MergeDuplicateLines(packages::PackageUi& ui, std::string_view name) {
  const std::string game = paths::GameFolder();
  // One line or none left since the check: nothing to merge.
  if (LinesNaming(mount_list::Load(game), name) <= 1) {
    ui.RefreshList();
    return true;
  }
  bool written = mount_list::Edit(
      game, [&](const std::string& loaded) { return mount_list::KeepFirstMountLine(loaded, name); });
  // Zero lines is a failure too: the package would have been unmounted instead of merged.
  if (!written || LinesNaming(mount_list::Load(game), name) != 1) {
    ui.Show(mount_switch::kFailed, packages::kErrorBox);
    return false;
  }
  ui.RefreshList();
  ui.ShowStatus(kLinesMerged);
  return true;
}

}  // namespace mount_check_fixes
