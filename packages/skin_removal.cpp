#include "packages/skin_removal.h"

#include <windows.h>

#include "base/file_system.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/win_handles.h"
#include "packages/champion_backup.h"
#include "packages/character_snapshot.h"
#include "packages/hero_names.h"
#include "packages/progress_report.h"

namespace skin_removal {
namespace {

using packages::PackageUi;

// The package's archive, opened for deleting and shared with nobody: while
// it is held, no other program can open it, and the delete cannot fail for
// a program that opened it after the test.
class ArchiveDeletion {
 public:
  explicit ArchiveDeletion(std::string path) : path_(std::move(path)) {}

  // False when another program holds the archive open or it is read-only
  // (a file the player protected is not deleted behind their back). A
  // package whose archive is already gone has nothing to delete.
  bool Open() {
    DWORD attributes = files::Attributes(path_);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
    file_ = win::UniqueFile(
        files::Open(path_, DELETE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    return file_.valid();
  }

  // Deletes the archive into the Recycle Bin, so that a mistaken delete can
  // be taken back; true when it is gone. The bin takes the file by its name,
  // so the handle is let go first.
  bool Delete() {
    if (!file_) return files::Attributes(path_) == INVALID_FILE_ATTRIBUTES;
    file_.Reset();
    return files::DeleteToRecycleBin(path_) || files::Delete(path_);
  }

 private:
  std::string path_;
  win::UniqueFile file_;
};

bool ListNamesPackage(const std::string& game, std::string_view fileName) {
  return mount_list::IsMounted(mount_list::Load(game), fileName);
}

// Takes the package's lines out; true when, read back, none is left.
bool Unmount(const std::string& game, std::string_view fileName) {
  bool written = mount_list::Edit(
      game, [&](const std::string& loaded) { return mount_list::RemoveMountLine(loaded, fileName); });
  return written && !ListNamesPackage(game, fileName);
}

}  // namespace

std::string InUseMessage(std::string_view fileName) {
  return "无法删除皮肤包“" + std::string(fileName) +
         "”：它正被其他程序（多半是游戏）使用，或是只读文件。\r\n请先关闭游戏再删除。皮肤包和它的挂载都保持原样。";
}

std::string NotAllRemovedMessage(const std::vector<std::string>& left) {
  std::string text = "以下皮肤未能删除：\r\n";
  for (const std::string& name : left) text += "\r\n" + name;
  text += "\r\n\r\n请先关闭游戏，并确认ClientZips.txt不是只读文件，再重新删除。";
  return text;
}

Result RemovePackage(PackageUi& ui, std::string_view fileName) {
  const std::string game = paths::GameFolder();
  const std::string key = hero_names::Key(settings::Read(settings::HeroNameFile(), fileName, settings::kKey));

  ArchiveDeletion archive(game_paths::SkinPath(game, fileName));
  if (!archive.Open()) return Result::kInUse;
  champion_backup::Move champion;
  if (!champion.Begin(game, key)) return Result::kBackupFailed;
  const bool wasMounted = ListNamesPackage(game, fileName);
  if (!Unmount(game, fileName)) return Result::kListFailed;  // the champion's folder goes back
  if (!archive.Delete()) {
    // Gone from the list but not from the disk: the line comes back.
    if (wasMounted) {
      mount_list::Edit(game, [&](const std::string& loaded) { return mount_list::AppendMountLine(loaded, fileName); });
    }
    return Result::kInUse;
  }
  champion.Commit();
  ui.RefreshList();
  return Result::kRemoved;
}

void RemoveOne(PackageUi& ui, std::string_view fileName) {
  if (fileName.empty()) return;
  const std::string game = paths::GameFolder();
  switch (RemovePackage(ui, fileName)) {
    case Result::kRemoved:
      character_snapshot::Restore(game);
      ui.RefreshList();
      return;
    case Result::kInUse:
      ui.Show(InUseMessage(fileName), packages::kErrorBox);
      return;
    case Result::kBackupFailed:
      ui.Show(champion_backup::FailedMessage(fileName), packages::kErrorBox);
      return;
    case Result::kListFailed:
      ui.Show(kFailed, packages::kErrorBox);
      return;
  }
}

namespace {

// Tries each package once; returns those that stay.
std::vector<std::string> RemoveEach(PackageUi& ui, const std::vector<std::string>& packages) {
  progress_report::Report report(ui, "正在删除皮肤");
  std::vector<std::string> left;
  for (size_t i = 0; i < packages.size(); ++i) {
    report.SetText(std::to_string(i + 1) + "/" + std::to_string(packages.size()));
    Result result = RemovePackage(ui, packages[i]);
    if (result == Result::kRemoved) continue;
    left.push_back(packages[i]);
    // A list that cannot be written fails every further package the same way.
    if (result == Result::kListFailed) {
      left.insert(left.end(), packages.begin() + static_cast<std::ptrdiff_t>(i) + 1, packages.end());
      break;
    }
  }
  return left;
}

}  // namespace

void RemoveAll(PackageUi& ui) {
  const std::string game = paths::GameFolder();
  const std::vector<std::string> left = RemoveEach(ui, game_paths::ListedPackages(game));
  character_snapshot::Restore(game);
  ui.RefreshList();
  if (!left.empty()) ui.Show(NotAllRemovedMessage(left), packages::kErrorBox);
}

}  // namespace skin_removal
