#include "packages/package_import.h"

#include <windows.h>
#include <commdlg.h>

#include <optional>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "packages/archive_extraction.h"
#include "packages/batch_import.h"
#include "packages/central_directory.h"
#include "packages/champion_backup.h"
#include "packages/character_snapshot.h"
#include "packages/content_conflicts.h"
#include "packages/contents_cache.h"
#include "packages/drop_text.h"
#include "packages/hero_names.h"
#include "packages/hero_record.h"
#include "packages/mount_switch.h"
#include "packages/package_refusal.h"
#include "packages/progress_report.h"
#include "packages/scratch_folder.h"

namespace package_import {

using packages::PackageUi;

std::string FileTitle(std::string_view path) {
  std::string p(path);
  char title[MAX_PATH + 1] = {};
  return GetFileTitleA(p.c_str(), title, sizeof title) == 0 ? std::string(title) : std::string();
}

std::string PackageName(std::string_view droppedPath) {
  std::string name = FileTitle(droppedPath);
  if (!text::Contains(name, ".zip")) name += ".zip";
  return name;
}

bool HoldsCharacterFolder(std::string_view unpacked) {
  std::string folder(unpacked);
  return folder_ops::IsFolder(folder + "\\DATA\\Characters") || folder_ops::IsFolder(folder + "\\Game\\DATA\\Characters");
}

std::string ImportedWhileTheGameRunsStatus(const std::vector<std::string>& names) {
  std::string text = "已导入";
  for (const std::string& name : names) text += " " + name;
  return text + "，" + std::string(mount_switch::kNextGameStart);
}

std::string ConflictQuestionText(std::string_view mountedPackage) {
  return "已挂载同一英雄的皮肤包：" + std::string(mountedPackage) + "，是否暂停它？";
}

namespace {

std::string HeroWords(const std::string& hero) { return hero.empty() ? "未知英雄" : hero; }

}  // namespace

std::string ConflictQuestionText(const packages::ConflictPair& pair) {
  if (pair.sameHero) return ConflictQuestionText(pair.first);
  return "已挂载的皮肤包：" + pair.first + "（" + HeroWords(pair.firstHero) + "）与新皮肤包（" +
         HeroWords(pair.secondHero) + "）有 " + std::to_string(pair.differingFiles) +
         " 个同名文件，游戏只会显示其中一个，是否暂停它？";
}

std::vector<std::string> MountedPackagesOfHero(const std::string& game, std::string_view heroDisplayName) {
  std::vector<std::string> same;
  if (heroDisplayName.empty()) return same;
  ini::Snapshot heroes = settings::ReadSnapshot(settings::HeroNameFile());
  for (const std::string& package : mount_list::MountedPackages(mount_list::Load(game))) {
    if (settings::ReadFrom(heroes, package, settings::kKey) == heroDisplayName &&
        folder_ops::IsFile(game_paths::SkinPath(game, package))) {
      same.push_back(package);
    }
  }
  return same;
}

std::vector<std::string> PausedBy(const ConflictAnswers* answers, const std::vector<std::string>& candidates) {
  std::vector<std::string> paused;
  if (!answers) return paused;
  for (const std::string& candidate : candidates) {
    for (const std::string& chosen : answers->pause) {
      if (candidate == chosen) paused.push_back(candidate);
    }
  }
  return paused;
}

bool MountPackages(const std::string& game, const std::vector<std::string>& names,
                   const std::vector<std::string>& pause) {
  bool written = mount_list::Edit(game, [&](const std::string& loaded) {
    std::string text = loaded;
    for (const std::string& paused : pause) text = mount_list::RemoveMountLine(text, paused);
    if (!text.empty() && !text::EndsWith(text, mount_list::kLineBreak)) text += mount_list::kLineBreak;
    bool first = true;
    for (const std::string& name : names) {
      // A line left by an earlier run for a missing archive is not doubled.
      if (mount_list::IsMounted(text, name)) continue;
      if (!first) text += mount_list::kLineBreak;
      text = mount_list::AppendMountLine(text, name);
      first = false;
    }
    return text;
  });
  std::optional<std::string> after = written ? mount_list::Read(game) : std::nullopt;
  if (!after) return false;
  for (const std::string& name : names) {
    if (!mount_list::IsMounted(*after, name)) return false;
  }
  for (const std::string& paused : pause) {
    if (mount_list::IsMounted(*after, paused)) return false;
  }
  return true;
}

std::string FirstSubfolder(std::string_view folder) {
  files::FolderListing listing(std::string(folder) + "\\*.*");
  for (files::FolderEntry e; listing.Next(e);) {
    if (e.IsFolder() && e.name[0] != '.') return e.name;
  }
  return {};
}

bool CopyIntoSkins(const std::string& path, const std::string& target, const archive_extraction::Failure& checked,
                   const std::function<void(uint64_t done, uint64_t total)>& progress) {
  std::optional<uint64_t> prefix = central_directory::BytesInFront(path);
  if (!prefix || *prefix == 0) return atomic_file::Copy(path, target, kCopySuffix, progress);
  // Half of the step for the copy, half for reading it back.
  auto half = [&progress](uint64_t from) {
    return [&progress, from](uint64_t done, uint64_t total) {
      if (progress && total > 0) progress(from * total + done, 2 * total);
    };
  };
  auto readBack = [&](const std::string& copy) {
    if (central_directory::BytesInFront(copy) != uint64_t{0}) return false;
    archive_extraction::Failure found;
    archive_extraction::Extract(copy, {}, archive_extraction::Writing::Nothing, half(1), &found);
    return found.outcome == checked.outcome && found.entry == checked.entry &&
           found.checksumOnly == checked.checksumOnly;
  };
  return atomic_file::CopyTail(path, *prefix, target, kCopySuffix, half(0), readBack);
}

namespace {

void RefuseIncompatible(PackageUi& ui) {
  ui.Show(kIncompatible, packages::kPlainBox);
  scratch_folder::Reset();
}

// The worker part: the package is unpacked into the scratch folder and holds
// a Character folder. `checked`: what its check found, kOk or a package
// whose only fault is a wrong CRC-32, which goes in only on the player's
// word.
void Import(PackageUi& ui, const std::string& path, const ConflictAnswers* answers,
            progress_report::Report& report, const archive_extraction::Failure& checked) {
  // The first entry of a package whose only fault is a wrong CRC-32.
  const std::string& damagedEntry = checked.entry;
  const std::string game = paths::GameFolder();
  const std::string scratch = scratch_folder::Path();
  std::string characters = scratch + "\\Game\\DATA\\Characters";
  if (!folder_ops::IsFolder(characters)) characters = scratch + "\\DATA\\Characters";
  // Without a champion folder there is no hero, and no data folder to clear:
  // never let an empty name make Game\DATA\Characters itself the target.
  const std::string hero = FirstSubfolder(characters);
  if (hero.empty()) {
    RefuseIncompatible(ui);
    return;
  }
  const std::string name = PackageName(path);
  const std::string skins = game_paths::SkinsFolder(game);
  if (!folder_ops::IsFolder(skins)) folder_ops::CreateFolderTree(skins);
  const std::string target = game_paths::SkinPath(game, name);
  if (folder_ops::IsFile(target)) {
    ui.Show(kAlreadyThere, packages::kErrorBox);
    return;
  }
  // A second package of a champion that has one mounted, or one that holds
  // files a mounted package holds otherwise: the player decides whether the
  // mounted one is paused, then the drop comes back with the answers.
  packages::ConflictQuestion conflicts = content_conflicts::DropQuestion(game, path, {{path, name, hero}});
  if (!conflicts.pairs.empty() && !answers) {
    scratch_folder::Reset();
    ui.AskAboutConflicts(std::move(conflicts));
    return;
  }
  // Asked once the conflicts are answered, so that it is asked only once.
  if (!damagedEntry.empty() && !package_refusal::AskImportAnyway(ui, name, damagedEntry)) {
    scratch_folder::Reset();
    return;
  }
  // The copy comes before anything of the game changes, so that a package
  // that cannot be copied changes nothing.
  if (!CopyIntoSkins(path, target, checked, report.Step(50, 100))) {
    ui.Show(kCopyFailed, packages::kErrorBox);
    scratch_folder::Reset();
    return;
  }
  // The champion's data folder is cleared so that loose files of an earlier
  // "移至DATA" do not hide the new package; they go into its backup.
  champion_backup::Move champion;
  if (!champion.Begin(game, hero, champion_backup::Purpose::kImport, name)) {
    files::Delete(target);
    ui.Show(champion_backup::FailedMessage(name), packages::kErrorBox);
    scratch_folder::Reset();
    return;
  }
  if (!MountPackages(game, {name}, PausedBy(answers, conflicts.mountedSameHero))) {
    files::Delete(target);
    champion.Undo();
    ui.Show(kMountFailed, packages::kErrorBox);
    scratch_folder::Reset();
    return;
  }
  // The hero before the commit: a start after a kill between the two finds
  // the import journalled and mounted, and finishes it.
  hero_record::Write(game, name, hero_names::DisplayName(hero));
  const bool kept = champion.Commit();
  // The check lists it as damaged while the file stays as it is.
  if (!damagedEntry.empty()) contents_cache::Shared().NoteDamaged(target, damagedEntry);
  character_snapshot::Restore(game);
  ui.RefreshList();
  if (!kept) {
    ui.ShowStatus(champion_backup::KeepFailedStatus(champion.hero()));
  } else if (ui.GameRunning()) {
    ui.ShowStatus(ImportedWhileTheGameRunsStatus({name}));
  }
}

}  // namespace

void ImportOne(PackageUi& ui, const std::string& path, const ConflictAnswers* answers) {
  if (!drop_text::EndsWithZip(path)) {
    ui.Show(kNotZip, packages::kErrorBox);
    return;
  }
  const std::string scratch = scratch_folder::Path();
  scratch_folder::Reset();
  // Only the layout is looked at, and the dropped file itself is copied: the
  // package's folders are made and every entry's data checked, its files not
  // written. A damaged or hostile package is refused whole.
  // A large package shows how far its check and its copy have come.
  progress_report::Report report(ui, "正在导入 " + PackageName(path),
                                 files::Size(path) >= progress_report::Report::kLargeBytes);
  archive_extraction::Failure failure;
  archive_extraction::Extract(path, scratch + "\\", archive_extraction::Writing::FoldersOnly, report.Step(0, 50),
                              &failure);
  // A damaged or hostile package is refused with its first bad entry and
  // what is wrong with it; the incompatibility message stays for an archive
  // that cannot be read at all and for a wrong layout.
  const bool checksumOnly = failure.outcome == archive_extraction::Outcome::kDamaged && failure.checksumOnly;
  if (failure.outcome != archive_extraction::Outcome::kOk && !checksumOnly &&
      !package_refusal::Words(failure).empty()) {
    bool unreadable = failure.outcome == archive_extraction::Outcome::kUnreadable;
    ui.Show(package_refusal::Refusal(PackageName(path), failure, kIncompatible),
            unreadable ? packages::kPlainBox : packages::kErrorBox);
    scratch_folder::Reset();
    return;
  }
  if ((failure.outcome != archive_extraction::Outcome::kOk && !checksumOnly) || !HoldsCharacterFolder(scratch)) {
    RefuseIncompatible(ui);
    return;
  }
  Import(ui, path, answers, report, failure);
}

void HandleDrop(PackageUi& ui, std::string_view droppedText, const ConflictAnswers* answers) {
  if (drop_text::HoldsSeveralFiles(droppedText)) {
    batch_import::Run(ui, droppedText, answers);
    return;
  }
  ImportOne(ui, text::ReplaceAll(droppedText, "\r\n", ""), answers);
}

}  // namespace package_import
