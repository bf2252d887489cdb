#include "packages/skin_removal.h"

#include <windows.h>

#include <optional>

#include "base/diagnostic_log.h"
#include "base/file_system.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/recycle_bin.h"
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

  // kHeld when another program holds the archive open; kInUse when it is
  // read-only (a file the player protected is not deleted behind their
  // back) or cannot be opened otherwise. A package whose archive is already
  // gone has nothing to delete.
  Result Open() {
    DWORD attributes = files::Attributes(path_);
    if (attributes == INVALID_FILE_ATTRIBUTES) return Result::kRemoved;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return Result::kInUse;
    file_ = win::UniqueFile(files::Open(path_, DELETE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (file_) return Result::kRemoved;
    DWORD error = GetLastError();
    diagnostic_log::NoteError(error);
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Result::kHeld : Result::kInUse;
  }

  // Deletes the archive, into the Recycle Bin unless the player agreed to
  // delete it for good. The bin takes the file by its name, so the handle
  // is let go first.
  recycle_bin::Result Delete(Deletion deletion) {
    file_.Reset();
    if (deletion == Deletion::kToRecycleBin) return recycle_bin::MoveToBin(path_);
    files::Delete(path_);
    return files::Attributes(path_) == INVALID_FILE_ATTRIBUTES ? recycle_bin::Result::kRecycled
                                                               : recycle_bin::Result::kFailed;
  }

 private:
  std::string path_;
  win::UniqueFile file_;
};

// Takes the package's lines out; true when, read back, none is left.
// `written` gets the text written.
bool Unmount(const std::string& game, std::string_view fileName, std::string& written) {
  bool wrote = mount_list::Edit(game, [&](const std::string& loaded) {
    written = mount_list::RemoveMountLine(loaded, fileName);
    return written;
  });
  std::optional<std::string> after = wrote ? mount_list::Read(game) : std::nullopt;
  return after && !mount_list::IsMounted(*after, fileName);
}

// Undoes Unmount: the list as it was, byte for byte, when nobody has changed
// it since (`written` is still what it holds); else, for a package that was
// mounted, its line at the end.
void Remount(const std::string& game, std::string_view fileName, bool wasMounted, const std::string& before,
             const std::string& written) {
  mount_list::Edit(game, [&](const std::string& loaded) {
    if (loaded == mount_list::FromFileBytes(written)) return before;
    if (!wasMounted || mount_list::IsMounted(loaded, fileName)) return loaded;
    return mount_list::AppendMountLine(loaded, fileName);
  });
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

std::string NoBinQuestion(std::string_view fileName) {
  return "皮肤包“" + std::string(fileName) + "”无法放入回收站，是否永久删除？";
}

std::string NoBinQuestion(const std::vector<std::string>& fileNames) {
  std::string text = "以下 " + std::to_string(fileNames.size()) + " 个皮肤包无法放入回收站：\r\n";
  for (const std::string& name : fileNames) text += "\r\n" + name;
  text += "\r\n\r\n无法放入回收站，是否永久删除？";
  return text;
}

Result RemovePackage(PackageUi& ui, std::string_view fileName, Deletion deletion) {
  const std::string game = paths::GameFolder();
  const std::string key = hero_names::Key(settings::Read(settings::HeroNameFile(), fileName, settings::kKey));

  ArchiveDeletion archive(game_paths::SkinPath(game, fileName));
  if (Result opened = archive.Open(); opened != Result::kRemoved) return opened;
  std::optional<std::string> before = mount_list::ReadFileBytes(game);
  std::optional<std::string> list = mount_list::Read(game);
  if (!before || !list) return Result::kListFailed;
  const bool wasMounted = mount_list::IsMounted(*list, fileName);
  champion_backup::Move champion;
  if (!champion.Begin(game, key, champion_backup::Purpose::kRemoval, fileName, wasMounted)) {
    return Result::kBackupFailed;
  }
  std::string written;
  if (!Unmount(game, fileName, written)) return Result::kListFailed;  // the champion's folder goes back
  recycle_bin::Result deleted = archive.Delete(deletion);
  if (deleted != recycle_bin::Result::kRecycled) {
    // Still on the disk: the list comes back as it was, and the champion's
    // folder (when the Move goes out of scope).
    Remount(game, fileName, wasMounted, *before, written);
    return deleted == recycle_bin::Result::kNoBin ? Result::kNoBin : Result::kInUse;
  }
  if (!champion.Commit()) ui.ShowStatus(champion_backup::KeepFailedStatus(champion.hero()));
  ui.RefreshList();
  return Result::kRemoved;
}

pending_jobs::Outcome RemoveOne(PackageUi& ui, std::string_view fileName) {
  using pending_jobs::Outcome;
  if (fileName.empty()) return Outcome::kDone;
  const std::string game = paths::GameFolder();
  Result result = RemovePackage(ui, fileName);
  if (result == Result::kNoBin) {
    // The player's choice; a No keeps everything as it was, with nothing more to say.
    if (ui.Show(NoBinQuestion(fileName), packages::kQuestionBox | packages::kSecondButtonDefault) != packages::kYes) {
      return Outcome::kFailed;
    }
    result = RemovePackage(ui, fileName, Deletion::kForGood);
  }
  if (result == Result::kHeld && ui.GameRunning()) return Outcome::kBlockedByGame;
  switch (result) {
    case Result::kRemoved:
      character_snapshot::Restore(game);
      ui.RefreshList();
      return Outcome::kDone;
    case Result::kHeld:
    case Result::kInUse:
    case Result::kNoBin:
      ui.Show(InUseMessage(fileName), packages::kErrorBox);
      return Outcome::kFailed;
    case Result::kBackupFailed:
      ui.Show(champion_backup::FailedMessage(fileName), packages::kErrorBox);
      return Outcome::kFailed;
    case Result::kListFailed:
      ui.Show(kFailed, packages::kErrorBox);
      return Outcome::kFailed;
  }
  return Outcome::kFailed;
}

namespace {

// Tries each package once; the result of each, in order (kListFailed for
// those not tried after a list that could not be written).
std::vector<Result> RemoveEach(PackageUi& ui, const std::vector<std::string>& packages, Deletion deletion) {
  progress_report::Report report(ui, "正在删除皮肤");
  std::vector<Result> results(packages.size(), Result::kListFailed);
  for (size_t i = 0; i < packages.size(); ++i) {
    report.SetText(std::to_string(i + 1) + "/" + std::to_string(packages.size()));
    results[i] = RemovePackage(ui, packages[i], deletion);
    // A list that cannot be written fails every further package the same way.
    if (results[i] == Result::kListFailed) break;
  }
  return results;
}

}  // namespace

std::vector<pending_jobs::Outcome> RemoveAll(PackageUi& ui) {
  return RemoveAll(ui, game_paths::ListedPackages(paths::GameFolder()));
}

std::vector<pending_jobs::Outcome> RemoveAll(PackageUi& ui, const std::vector<std::string>& packages) {
  using pending_jobs::Outcome;
  const std::string game = paths::GameFolder();
  std::vector<Result> results = RemoveEach(ui, packages, Deletion::kToRecycleBin);
  // Asked once for all the packages the bin could not take; a No keeps them.
  std::vector<std::string> noBin;
  for (size_t i = 0; i < packages.size(); ++i) {
    if (results[i] == Result::kNoBin) noBin.push_back(packages[i]);
  }
  if (!noBin.empty() && ui.Show(NoBinQuestion(noBin), packages::kQuestionBox | packages::kSecondButtonDefault) ==
                            packages::kYes) {
    std::vector<Result> second = RemoveEach(ui, noBin, Deletion::kForGood);
    for (size_t i = 0, j = 0; i < packages.size(); ++i) {
      if (results[i] == Result::kNoBin) results[i] = second[j++];
    }
  }
  character_snapshot::Restore(game);
  ui.RefreshList();
  const bool gameRunning = ui.GameRunning();
  std::vector<Outcome> outcomes;
  std::vector<std::string> left;
  for (size_t i = 0; i < packages.size(); ++i) {
    if (results[i] == Result::kRemoved) {
      outcomes.push_back(Outcome::kDone);
    } else if (results[i] == Result::kHeld && gameRunning) {
      outcomes.push_back(Outcome::kBlockedByGame);
    } else {
      outcomes.push_back(Outcome::kFailed);
      // A package the player chose to keep (No to deleting it for good) is not a failure to name.
      if (results[i] != Result::kNoBin) left.push_back(packages[i]);
    }
  }
  if (!left.empty()) ui.Show(NotAllRemovedMessage(left), packages::kErrorBox);
  return outcomes;
}

}  // namespace skin_removal
