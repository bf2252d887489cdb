#include "packages/batch_import.h"

#include <windows.h>
#include <commdlg.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "packages/archive_extraction.h"
#include "packages/character_snapshot.h"
#include "packages/content_conflicts.h"
#include "packages/contents_cache.h"
#include "packages/drop_text.h"
#include "packages/hero_names.h"
#include "packages/hero_record.h"
#include "packages/package_import.h"
#include "packages/package_refusal.h"
#include "packages/progress_report.h"
#include "packages/scratch_folder.h"

namespace batch_import {

std::string ConflictQuestionText(const std::vector<packages::ConflictPair>& pairs) {
  auto hero = [](const std::string& name) { return name.empty() ? std::string("未知英雄") : name; };
  std::string text = "拖入的皮肤包与以下皮肤包冲突，游戏只会显示其中一个：\r\n";
  for (const packages::ConflictPair& pair : pairs) {
    text += "\r\n" + pair.first + "（" + hero(pair.firstHero) + "）与 " + pair.second + "（" + hero(pair.secondHero) + "）";
    if (pair.differingFiles > 0) {
      text += "：" + std::to_string(pair.differingFiles) + " 个同名文件";
    } else {
      text += "：同一英雄";
    }
  }
  text += "\r\n\r\n是否暂停冲突的已挂载皮肤包？同一批中互相冲突的，只挂载排在前面的一个。\r\n选“否”则全部挂载。";
  return text;
}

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
  // Packages whose only fault is a wrong CRC-32 on some entries, with the
  // first such entry: the batch goes in only on the player's word.
  std::vector<std::pair<std::string, std::string>> damaged;
  // What the check found of each package, for reading back its copy.
  std::vector<archive_extraction::Failure> checked(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    std::string unpacked = scratch + "\\" + package_import::FileTitle(item);
    // One damaged or hostile package refuses the whole batch, the box
    // naming it and its first bad entry below the words players know.
    archive_extraction::Failure& failure = checked[i];
    archive_extraction::Extract(item, unpacked, archive_extraction::Writing::FoldersOnly, share(i, 0), &failure);
    bool checksumOnly = failure.outcome == archive_extraction::Outcome::kDamaged && failure.checksumOnly;
    if (checksumOnly) damaged.emplace_back(package_import::PackageName(item), failure.entry);
    if ((failure.outcome != archive_extraction::Outcome::kOk && !checksumOnly) ||
        !package_import::HoldsCharacterFolder(unpacked)) {
      std::string message(kNotAllValid);
      if (!checksumOnly && !package_refusal::Words(failure).empty()) {
        message += "\r\n\r\n" + package_refusal::Detail(package_import::PackageName(item), failure);
      }
      ui.Show(message, packages::kErrorBox);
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

  // The champion of each package, as a single import takes it; then what
  // the batch would conflict with, mounted packages and each other, asked
  // about in one question.
  std::vector<content_conflicts::Dropped> dropped;
  for (size_t i = 0; i < items.size(); ++i) {
    std::string unpacked = scratch + "\\" + package_import::FileTitle(items[i]);
    std::string characters = unpacked + "\\Game\\DATA\\Characters";
    if (!folder_ops::IsFolder(characters)) characters = unpacked + "\\DATA\\Characters";
    dropped.push_back({items[i], names[i], package_import::FirstSubfolder(characters)});
  }
  packages::ConflictQuestion conflicts = content_conflicts::DropQuestion(game, std::string(droppedText), dropped);
  if (!conflicts.pairs.empty() && !answers) {
    scratch_folder::Reset();
    ui.AskAboutConflicts(std::move(conflicts));
    return;
  }
  // Asked once the conflicts are answered, so that it is asked only once.
  if (!damaged.empty() && ui.Show(package_refusal::BatchImportAnywayQuestion(damaged),
                                  package_refusal::kImportAnywayFlags) != packages::kYes) {
    scratch_folder::Reset();
    return;
  }
  // A Yes pauses the mounted packages the batch conflicts with, and leaves
  // the later of two conflicting packages of the batch unmounted.
  const std::vector<std::string> paused = package_import::PausedBy(answers, conflicts.mountedSameHero);
  std::vector<std::string> mounting;
  for (const std::string& name : names) {
    if (std::find(paused.begin(), paused.end(), name) == paused.end()) mounting.push_back(name);
  }
  std::vector<std::string> pausedMounted;
  for (const std::string& name : paused) {
    if (std::find(names.begin(), names.end(), name) == names.end()) pausedMounted.push_back(name);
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
    if (!package_import::CopyIntoSkins(items[copied], game_paths::SkinPath(game, names[copied]), checked[copied],
                                       share(copied, 50))) {
      takeBackCopies(package_import::kCopyFailed);
      return;
    }
  }
  // Every line in one write: the game never sees half a batch mounted.
  if (!package_import::MountPackages(game, mounting, pausedMounted)) {
    takeBackCopies(package_import::kMountFailed);
    return;
  }
  // Each package's champion, recorded as a single import records it.
  for (const content_conflicts::Dropped& d : dropped) {
    hero_record::Write(game, d.name, hero_names::DisplayName(d.heroFolder));
  }
  for (const auto& [name, entry] : damaged) {
    contents_cache::Shared().NoteDamaged(game_paths::SkinPath(game, name), entry);
  }
  character_snapshot::Restore(game);
  ui.RefreshList();
  if (ui.GameRunning()) ui.ShowStatus(package_import::ImportedWhileTheGameRunsStatus(names));
}

}  // namespace batch_import
