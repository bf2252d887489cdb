#include "packages/mount_switch.h"

#include <string>

#include "base/mount_list.h"
#include "base/program_paths.h"
#include "packages/builtin_data.h"

namespace mount_switch {

using packages::PackageUi;

void Pause(PackageUi& ui, std::string_view fileName, std::string_view stateWord) {
  if (fileName.empty()) return;
  if (stateWord == kUnmountedWord) {
    ui.Show(kAlreadyPaused, packages::kErrorBox);
    return;
  }
  bool written = mount_list::Edit(paths::GameFolder(), [&](const std::string& loaded) {
    return mount_list::Normalise(mount_list::RemoveMountLine(loaded, fileName));
  });
  if (!written) {
    ui.Show(kFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
  ui.Show(kPaused, packages::kInfoBox);
}

void Resume(PackageUi& ui, std::string_view fileName, std::string_view stateWord) {
  if (fileName.empty()) return;
  if (stateWord == kMountedWord) {
    ui.Show(kAlreadyMounted, packages::kErrorBox);
    return;
  }
  bool written = mount_list::Edit(paths::GameFolder(), [&](const std::string& loaded) {
    return mount_list::AppendMountLine(loaded, fileName);
  });
  if (!written) {
    ui.Show(kFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
  ui.Show(kResumed, packages::kInfoBox);
}

void Repair(PackageUi& ui) {
  if (!mount_list::Write(paths::GameFolder(), builtin_data::DefaultMountList())) {
    ui.Show(kRepairFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
  ui.Show(kRepaired, packages::kInfoBox);
}

}  // namespace mount_switch
