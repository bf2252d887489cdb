#include "packages/mount_switch.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/win_handles.h"
#include "packages/builtin_data.h"

namespace mount_switch {
namespace {

using packages::PackageUi;

constexpr std::string_view kBackupPrefix = "ClientZips-";
constexpr std::string_view kBackupSuffix = ".txt";

bool IsMountedOnDisk(const std::string& game, std::string_view fileName) {
  return mount_list::IsMounted(mount_list::Load(game), fileName);
}

// The file's bytes exactly as they are (not as Load normalises them); false
// when it exists but cannot be read.
bool ReadRaw(const std::string& path, std::string& bytes, bool& exists) {
  bytes.clear();
  exists = files::Attributes(path) != INVALID_FILE_ATTRIBUTES;
  if (!exists) return true;
  win::UniqueFile file(
      files::Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0));
  if (!file) return false;
  char buffer[16384];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return true;
}

// The saved lists, oldest first: their names hold the time of the repair,
// so they sort by it.
std::vector<std::string> SavedLists() {
  std::string pattern = RepairBackupFolder() + "\\" + std::string(kBackupPrefix) + "*" + std::string(kBackupSuffix);
  std::vector<std::string> names = files::FileNames(pattern);
  std::sort(names.begin(), names.end());
  return names;
}

// "ClientZips-20261216-093312-123-000.txt": the local time to the
// millisecond, then a counter that makes it sort after every list saved
// before (two repairs within a millisecond, or a clock set back).
std::string NewBackupName() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04u%02u%02u-%02u%02u%02u-%03u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, now.wMilliseconds);
  std::vector<std::string> saved = SavedLists();
  std::string name;
  for (unsigned n = 0;; ++n) {
    char counter[16];
    std::snprintf(counter, sizeof counter, "-%03u", n);
    name = std::string(kBackupPrefix) + stamp + counter + std::string(kBackupSuffix);
    if (saved.empty() || name > saved.back() || n == 999) return name;
  }
}

// Keeps a copy of the list a repair is about to replace; false when it
// cannot, and then the repair does not go ahead.
bool SaveListBeforeRepair(const std::string& game) {
  std::string bytes;
  bool exists = false;
  if (!ReadRaw(mount_list::FilePath(game), bytes, exists)) return false;
  if (!exists) return true;  // nothing the player could lose
  if (!folder_ops::CreateFolderTree(RepairBackupFolder())) return false;
  if (!atomic_file::Write(RepairBackupFolder() + "\\" + NewBackupName(), bytes)) return false;
  std::vector<std::string> saved = SavedLists();
  for (size_t i = 0; i + kKeptRepairBackups < saved.size(); ++i) {
    files::Delete(RepairBackupFolder() + "\\" + saved[i]);
  }
  return true;
}

}  // namespace

std::string RepairBackupFolder() { return settings::ConfigFolder() + "\\修复备份"; }

void Pause(PackageUi& ui, std::string_view fileName) {
  if (fileName.empty()) return;
  const std::string game = paths::GameFolder();
  if (!IsMountedOnDisk(game, fileName)) {
    ui.Show(kAlreadyPaused, packages::kErrorBox);
    return;
  }
  bool written = mount_list::Edit(game, [&](const std::string& loaded) {
    return mount_list::Normalise(mount_list::RemoveMountLine(loaded, fileName));
  });
  if (!written || IsMountedOnDisk(game, fileName)) {
    ui.Show(kFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
  ui.Show(kPaused, packages::kInfoBox);
}

void Resume(PackageUi& ui, std::string_view fileName) {
  if (fileName.empty()) return;
  const std::string game = paths::GameFolder();
  if (IsMountedOnDisk(game, fileName)) {
    ui.Show(kAlreadyMounted, packages::kErrorBox);
    return;
  }
  // A line for an archive that is gone would point the game at nothing.
  if (!folder_ops::IsFile(game_paths::SkinPath(game, fileName))) {
    ui.Show(kPackageMissing, packages::kErrorBox);
    return;
  }
  bool written = mount_list::Edit(
      game, [&](const std::string& loaded) { return mount_list::AppendMountLine(loaded, fileName); });
  if (!written || !IsMountedOnDisk(game, fileName)) {
    ui.Show(kFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
  ui.Show(kResumed, packages::kInfoBox);
}

void Repair(PackageUi& ui) {
  const std::string game = paths::GameFolder();
  if (!SaveListBeforeRepair(game) || !mount_list::Write(game, builtin_data::DefaultMountList())) {
    ui.Show(kRepairFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
  ui.Show(kRepaired, packages::kInfoBox);
}

void UndoRepair(PackageUi& ui) {
  std::vector<std::string> saved = SavedLists();
  if (saved.empty()) {
    ui.Show(kNothingToUndo, packages::kErrorBox);
    return;
  }
  std::string path = RepairBackupFolder() + "\\" + saved.back();
  std::string bytes;
  bool exists = false;
  if (!ReadRaw(path, bytes, exists) || !exists || !mount_list::Write(paths::GameFolder(), bytes)) {
    ui.Show(kUndoFailed, packages::kErrorBox);
    return;
  }
  files::Delete(path);
  ui.RefreshList();
  ui.Show(kUndone, packages::kInfoBox);
}

}  // namespace mount_switch
