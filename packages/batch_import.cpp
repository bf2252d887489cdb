#include "packages/batch_import.h"

#include <windows.h>
#include <commdlg.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "packages/archive_extraction.h"
#include "packages/character_snapshot.h"
#include "packages/drop_text.h"
#include "packages/hero_names.h"
#include "packages/package_import.h"
#include "packages/progress_report.h"
#include "packages/scratch_folder.h"

namespace batch_import {

void Run(packages::PackageUi& ui, std::string_view droppedText, const package_import::ConflictAnswers* answers) {
  const std::vector<std::string> items = drop_text::Items(droppedText);
  for (const std::string& item : items) {
    if (!drop_text::EndsWithZip(item)) {
      ui.Show(kNotAllZip, packages::kErrorBox);
      return;
    }
  }

  // Start from an empty scratch folder, so that nothing left by an earlier
  // operation can pass for an unpacked package.
  const std::string scratch = scratch_folder::Path();
  scratch_folder::Reset();
  // Half of the report for checking every package, half for copying them.
  uint64_t bytes = 0;
  for (const std::string& item : items) bytes += files::Size(item);
  progress_report::Report report(ui, "正在导入 " + std::to_string(items.size()) + " 个皮肤包",
                                 bytes >= progress_report::Report::kLargeBytes);
  auto share = [&](size_t i, unsigned half) {
    return report.Step(half + static_cast<unsigned>(i * 50 / items.size()),
                       half + static_cast<unsigned>((i + 1) * 50 / items.size()));
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    std::string unpacked = scratch + "\\" + package_import::FileTitle(item);
    // One damaged or hostile package refuses the whole batch.
    if (archive_extraction::Extract(item, unpacked, archive_extraction::Writing::FoldersOnly, share(i, 0)) !=
            archive_extraction::Outcome::kOk ||
        !package_import::HoldsCharacterFolder(unpacked)) {
      ui.Show(kNotAllValid, packages::kErrorBox);
      scratch_folder::Reset();
      return;
    }
  }

  const std::string game = paths::GameFolder();
  std::vector<std::string> names;
  for (const std::string& item : items) {
    names.push_back(package_import::PackageName(item));
    if (files::Attributes(game_paths::SkinPath(game, names.back())) != INVALID_FILE_ATTRIBUTES) {
      ui.Show(kSomeThere, packages::kErrorBox);
      scratch_folder::Reset();
      return;
    }
  }

  // Mounted packages of the champions this batch brings, each asked about once.
  std::vector<std::string> sameHero;
  for (const std::string& item : items) {
    std::string unpacked = scratch + "\\" + package_import::FileTitle(item);
    std::string characters = unpacked + "\\Game\\DATA\\Characters";
    if (!folder_ops::IsFolder(characters)) characters = unpacked + "\\DATA\\Characters";
    std::string hero = hero_names::DisplayName(package_import::FirstSubfolder(characters));
    for (std::string& package : package_import::MountedPackagesOfHero(game, hero)) {
      if (std::find(sameHero.begin(), sameHero.end(), package) == sameHero.end()) sameHero.push_back(package);
    }
  }
  if (!sameHero.empty() && !answers) {
    scratch_folder::Reset();
    ui.AskAboutConflicts({std::string(droppedText), sameHero});
    return;
  }

  const std::string skins = game_paths::SkinsFolder(game);
  if (!folder_ops::IsFolder(skins)) folder_ops::CreateFolderTree(skins);
  // All or none: a copy that fails takes back the copies made before it,
  // and nothing is mounted; so does a mount list that cannot be written.
  size_t copied = 0;
  auto takeBackCopies = [&](std::string_view message) {
    for (size_t made = 0; made < copied; ++made) files::Delete(game_paths::SkinPath(game, names[made]));
    ui.Show(message, packages::kErrorBox);
    scratch_folder::Reset();
  };
  for (; copied < items.size(); ++copied) {
    if (!atomic_file::Copy(items[copied], game_paths::SkinPath(game, names[copied]), package_import::kCopySuffix,
                           share(copied, 50))) {
      takeBackCopies(package_import::kCopyFailed);
      return;
    }
  }
  // Every line in one write: the game never sees half a batch mounted.
  if (!package_import::MountPackages(game, names, package_import::PausedBy(answers, sameHero))) {
    takeBackCopies(package_import::kMountFailed);
    return;
  }
  character_snapshot::Restore(game);
  ui.RefreshList();
  if (ui.GameRunning()) ui.ShowStatus(package_import::ImportedWhileTheGameRunsStatus(names));
}

}  // namespace batch_import
