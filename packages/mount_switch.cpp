#include "packages/mount_switch.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/win_handles.h"
#include "packages/builtin_data.h"
#include "packages/content_conflicts.h"
#include "packages/game_changes.h"

namespace mount_switch {
namespace {

using packages::PackageUi;

constexpr std::string_view kBackupPrefix = "ClientZips-";
constexpr std::string_view kBackupSuffix = ".txt";

// Whether the list names the package; nothing when it cannot be read.
std::optional<bool> IsMountedOnDisk(const std::string& game, std::string_view fileName) {
  std::optional<std::string> list = mount_list::Read(game);
  if (!list) return std::nullopt;
  return mount_list::IsMounted(*list, fileName);
}

// The file's bytes exactly as they are (not as Load normalises them); false
// when it exists but cannot be read.
bool ReadRaw(const std::string& path, std::string& bytes, bool& exists) {
  bytes.clear();
  exists = files::Attributes(path) != INVALID_FILE_ATTRIBUTES;
  if (!exists) return true;
  win::UniqueFile file(files::Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING, 0));
  if (!file) return false;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    bytes.append(buffer, got);
  }
}

// Saved lists are named "ClientZips-<number>-<local time>.txt": the number
// orders them, one past the highest there is, so that a list saved after
// the clock went back (or beside backups dated in the future) is still the
// newest. Names of an older version ("ClientZips-<time>-<counter>.txt")
// count as number 0, older than every numbered one, ordered by their time.
struct SavedName {
  unsigned long long number = 0;
  std::string name;
};

std::optional<unsigned long long> NumberOf(std::string_view name) {
  std::string_view rest = name.substr(kBackupPrefix.size());
  size_t dash = rest.find('-');
  // A number has no more than 12 digits; the old names start with an
  // eight-digit date followed by "-" and six digits of time.
  if (dash == std::string_view::npos || dash == 0 || dash > 12 || dash == 8) return std::nullopt;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::stoull(std::string(rest.substr(0, dash)));
}

// The saved lists, oldest first.
std::vector<std::string> SavedLists() {
  std::string pattern = RepairBackupFolder() + "\\" + std::string(kBackupPrefix) + "*" + std::string(kBackupSuffix);
  std::vector<SavedName> saved;
  for (std::string& name : files::FileNames(pattern)) {
    saved.push_back(SavedName{NumberOf(name).value_or(0), std::move(name)});
  }
  std::sort(saved.begin(), saved.end(), [](const SavedName& a, const SavedName& b) {
    return a.number != b.number ? a.number < b.number : a.name < b.name;
  });
  std::vector<std::string> names;
  for (SavedName& s : saved) names.push_back(std::move(s.name));
  return names;
}

std::string NewBackupName() {
  unsigned long long highest = 0;
  for (const std::string& name : SavedLists()) highest = std::max(highest, NumberOf(name).value_or(0));
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[96];
  std::snprintf(name, sizeof name, "%s%06llu-%04u%02u%02u-%02u%02u%02u%s", std::string(kBackupPrefix).c_str(),
                highest + 1, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                std::string(kBackupSuffix).c_str());
  return name;
}

// Keeps `bytes` as the newest saved list (its path through `savedAs`); the
// last few are kept.
bool SaveList(const std::string& bytes, std::string* savedAs) {
  if (!folder_ops::CreateFolderTree(RepairBackupFolder())) return false;
  std::string path = RepairBackupFolder() + "\\" + NewBackupName();
  if (!atomic_file::Write(path, bytes)) return false;
  std::vector<std::string> saved = SavedLists();
  for (size_t i = 0; i + kKeptRepairBackups < saved.size(); ++i) {
    files::Delete(RepairBackupFolder() + "\\" + saved[i]);
  }
  if (savedAs) *savedAs = path;
  return true;
}

// Keeps a copy of the list a repair (or an undo) is about to replace; false
// when it cannot, and then nothing goes ahead.
bool SaveListBeforeReplacing(const std::string& game, std::string* savedAs = nullptr) {
  std::string bytes;
  bool exists = false;
  if (!ReadRaw(mount_list::FilePath(game), bytes, exists)) return false;
  if (!exists) return true;  // nothing the player could lose
  return SaveList(bytes, savedAs);
}

// The saved list without the mount lines of packages that are gone from the
// Skins folder since: no line may name a missing archive.
std::string WithoutMissingPackages(const std::string& game, std::string list) {
  for (const std::string& package : mount_list::MountedPackages(list)) {
    if (!folder_ops::IsFile(game_paths::SkinPath(game, package))) list = mount_list::RemoveMountLine(list, package);
  }
  return list;
}

}  // namespace

std::string ResumeConflictText(const std::vector<packages::ConflictPair>& pairs) {
  auto hero = [](const std::string& name) { return name.empty() ? std::string("未知英雄") : name; };
  std::string text = "以下皮肤包同时挂载会冲突，游戏只会显示其中一个：\r\n";
  for (const packages::ConflictPair& pair : pairs) {
    text += "\r\n" + pair.first + "（" + hero(pair.firstHero) + "）与 " + pair.second + "（" + hero(pair.secondHero) + "）";
    text += pair.differingFiles > 0 ? "：" + std::to_string(pair.differingFiles) + " 个同名文件" : std::string("：同一英雄");
  }
  text += "\r\n\r\n是否暂停与它冲突的皮肤包？选“否”则都保持挂载。";
  return text;
}

std::string WhileTheGameRuns(packages::PackageUi& ui, std::string_view done) {
  std::string text(done);
  if (ui.GameRunning()) text += "\r\n" + std::string(kNextGameStart);
  return text;
}

std::string RepairBackupFolder() { return settings::ConfigFolder() + "\\修复备份"; }

void Pause(PackageUi& ui, std::string_view fileName) {
  if (fileName.empty()) return;
  const std::string game = paths::GameFolder();
  std::optional<bool> mounted = IsMountedOnDisk(game, fileName);
  if (mounted && !*mounted) {
    ui.Show(kAlreadyPaused, packages::kErrorBox);
    return;
  }
  bool written = mounted && mount_list::Edit(game, [&](const std::string& loaded) {
    return mount_list::Normalise(mount_list::RemoveMountLine(loaded, fileName));
  });
  if (!written || IsMountedOnDisk(game, fileName) != std::optional<bool>(false)) {
    ui.Show(kFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
  ui.Show(WhileTheGameRuns(ui, kPaused), packages::kInfoBox);
}

void Resume(PackageUi& ui, std::string_view fileName, const package_import::ConflictAnswers* answers) {
  if (fileName.empty()) return;
  const std::string game = paths::GameFolder();
  std::optional<bool> mounted = IsMountedOnDisk(game, fileName);
  if (mounted && *mounted) {
    ui.Show(kAlreadyMounted, packages::kErrorBox);
    return;
  }
  // A line for an archive that is gone would point the game at nothing.
  if (!folder_ops::IsFile(game_paths::SkinPath(game, fileName))) {
    ui.Show(kPackageMissing, packages::kErrorBox);
    return;
  }
  // The player decides first whether what it would fight with is paused.
  std::vector<std::string> pause;
  if (mounted) {
    std::vector<packages::ConflictPair> pairs = content_conflicts::IfMounted(game, {std::string(fileName)});
    if (!pairs.empty() && !answers) {
      packages::ConflictQuestion question;
      question.origin = packages::ConflictQuestion::Origin::kResume;
      question.subject = std::string(fileName);
      question.pairs = pairs;
      for (const packages::ConflictPair& pair : pairs) {
        const std::string& other = pair.first == fileName ? pair.second : pair.first;
        if (std::find(question.mountedSameHero.begin(), question.mountedSameHero.end(), other) ==
            question.mountedSameHero.end()) {
          question.mountedSameHero.push_back(other);
        }
      }
      ui.AskAboutConflicts(std::move(question));
      return;
    }
    if (answers) pause = answers->pause;
  }
  bool written = mounted && mount_list::Edit(game, [&](const std::string& loaded) {
    std::string text = loaded;
    for (const std::string& other : pause) text = mount_list::RemoveMountLine(text, other);
    if (!text.empty() && !text::EndsWith(text, mount_list::kLineBreak)) text += mount_list::kLineBreak;
    return mount_list::AppendMountLine(text, fileName);
  });
  bool pausedAll = true;
  if (written) {
    std::optional<std::string> after = mount_list::Read(game);
    for (const std::string& other : pause) pausedAll = pausedAll && after && !mount_list::IsMounted(*after, other);
  }
  if (!written || !pausedAll || IsMountedOnDisk(game, fileName) != std::optional<bool>(true)) {
    ui.Show(kFailed, packages::kErrorBox);
    return;
  }
  // The player has seen the update's mark and mounts it all the same.
  game_changes::Unmark(game, fileName);
  ui.RefreshList();
  ui.Show(WhileTheGameRuns(ui, kResumed), packages::kInfoBox);
}

void Repair(PackageUi& ui) {
  const std::string game = paths::GameFolder();
  if (!SaveListBeforeReplacing(game) || !mount_list::Write(game, builtin_data::DefaultMountList())) {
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
  const std::string game = paths::GameFolder();
  std::string path = RepairBackupFolder() + "\\" + saved.back();
  std::string bytes;
  bool exists = false;
  // The list it replaces is saved first, as the newest: a second undo takes
  // this one back. A write that fails takes that copy back too.
  std::string savedNow;
  if (!ReadRaw(path, bytes, exists) || !exists || !SaveListBeforeReplacing(game, &savedNow)) {
    ui.Show(kUndoFailed, packages::kErrorBox);
    return;
  }
  if (!mount_list::Write(game, WithoutMissingPackages(game, bytes))) {
    if (!savedNow.empty()) files::Delete(savedNow);
    ui.Show(kUndoFailed, packages::kErrorBox);
    return;
  }
  files::Delete(path);
  ui.RefreshList();
  ui.Show(kUndone, packages::kInfoBox);
}

}  // namespace mount_switch
