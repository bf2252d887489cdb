#include "packages/champion_backup.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/win_handles.h"
#include "packages/character_snapshot.h"
#include "packages/hero_names.h"

namespace champion_backup {
namespace {

// Beside a champion's dated backups: the folder being moved, and its journal.
constexpr std::string_view kStagingName = "进行中";
constexpr std::string_view kJournalName = "进行中.txt";
// A backup an older version of the program was moving when it was killed.
constexpr std::string_view kOldStagingSuffix = ".new";

std::string HeroFolder(std::string_view hero) { return Folder() + "\\" + std::string(hero); }
std::string StagingOf(std::string_view hero) { return HeroFolder(hero) + "\\" + std::string(kStagingName); }
std::string JournalOf(std::string_view hero) { return HeroFolder(hero) + "\\" + std::string(kJournalName); }

// --- backup names -----------------------------------------------------------

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "20261216-093312", or with a counter "20261216-093312-2".
bool IsBackupName(std::string_view name) {
  if (name.size() < 15 || !AllDigits(name.substr(0, 8)) || name[8] != '-' || !AllDigits(name.substr(9, 6))) {
    return false;
  }
  return name.size() == 15 || (name[15] == '-' && AllDigits(name.substr(16)));
}

unsigned CounterOf(std::string_view name) {
  return name.size() > 16 ? static_cast<unsigned>(std::stoul(std::string(name.substr(16)))) : 0;
}

// Oldest first: by the time, then by the counter.
bool Older(const std::string& a, const std::string& b) {
  if (a.compare(0, 15, b, 0, 15) != 0) return a.compare(0, 15, b, 0, 15) < 0;
  return CounterOf(a) < CounterOf(b);
}

std::vector<std::string> BackupNames(std::string_view hero) {
  std::vector<std::string> names;
  files::FolderListing listing(HeroFolder(hero) + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    if (e.IsFolder() && !e.IsLink() && IsBackupName(e.name)) names.push_back(e.name);
  }
  std::sort(names.begin(), names.end(), Older);
  return names;
}

std::string StampOf(const SYSTEMTIME& t) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return stamp;
}

// A name that sorts after every kept backup of the hero: the local time now,
// or, when that is not later than the newest (two backups in a second, a
// clock set back), the newest's time with the next counter. A backup made
// after a clock went back is never taken for the oldest and pruned.
// `taken`, when given, is a name not to use either: the backup a restore
// has just moved into the game, which the folder it replaced must not pass
// for.
std::string NewBackupName(std::string_view hero, std::string_view taken = {}) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::vector<std::string> names = BackupNames(hero);
  if (!taken.empty() && IsBackupName(taken)) names.emplace_back(taken);
  std::sort(names.begin(), names.end(), Older);
  std::string name = StampOf(now);
  if (names.empty() || Older(names.back(), name)) return name;
  const std::string& newest = names.back();
  return newest.substr(0, 15) + "-" + std::to_string(CounterOf(newest) + 1);
}

std::string WhenOf(std::string_view name) {
  std::string when = std::string(name.substr(0, 4)) + "-" + std::string(name.substr(4, 2)) + "-" +
                     std::string(name.substr(6, 2)) + " " + std::string(name.substr(9, 2)) + ":" +
                     std::string(name.substr(11, 2)) + ":" + std::string(name.substr(13, 2));
  if (name.size() > 15) when += " (" + std::string(name.substr(16)) + ")";
  return when;
}

// --- moving folders -----------------------------------------------------------

// Moves every file of the tree `from` to the same place below `to`, for a
// folder that one rename cannot move (another drive). `moved` collects what
// went, so that a failure can take it back.
bool MoveFiles(const std::string& from, const std::string& to, std::vector<std::pair<std::string, std::string>>& moved) {
  if (!folder_ops::CreateFolderTree(to)) return false;
  files::FolderListing listing(from + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    std::string source = from + "\\" + e.name;
    std::string target = to + "\\" + e.name;
    if (e.IsFolder() && !e.IsLink()) {
      if (!MoveFiles(source, target, moved)) return false;
      continue;
    }
    if (!files::Move(source, target, MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) return false;
    moved.emplace_back(source, target);
  }
  return true;
}

// Moves the folder `from` to `to` (which must not exist): one rename when
// both are on one drive, file by file otherwise. All or nothing.
bool MoveFolder(const std::string& from, const std::string& to) {
  if (files::Move(from, to, 0)) return true;
  std::vector<std::pair<std::string, std::string>> moved;
  if (MoveFiles(from, to, moved)) {
    folder_ops::RemoveFolderTree(from);
    return true;
  }
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    files::Move(it->second, it->first, MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
  }
  folder_ops::RemoveFolderTree(to);
  return false;
}

// After a killed run: puts every file of `from` into `to`, replacing what is
// there (a file a killed cross-drive move had copied but not yet deleted is
// whole in `from`, perhaps not in `to`), then removes `from` when it could
// all go.
void MergeInto(const std::string& from, const std::string& to) {
  if (!folder_ops::IsFolder(from)) return;
  if (!folder_ops::IsFolder(to) && MoveFolder(from, to)) return;
  folder_ops::CreateFolderTree(to);
  files::FolderListing listing(from + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    std::string source = from + "\\" + e.name;
    std::string target = to + "\\" + e.name;
    if (e.IsFolder() && !e.IsLink()) {
      MergeInto(source, target);
      continue;
    }
    files::SetAttributes(target, FILE_ATTRIBUTE_NORMAL);
    files::Move(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
  }
  files::RemoveFolder(from);
}

// --- comparing folders ----------------------------------------------------------

// Every file below `folder`, by its path relative to it (ASCII letters
// folded, as the file system compares names), with its size.
void ListFiles(const std::string& folder, const std::string& relative, std::map<std::string, uint64_t>& out) {
  files::FolderListing listing(folder + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    std::string child = relative.empty() ? e.name : relative + "\\" + e.name;
    if (e.IsFolder()) {
      if (!e.IsLink()) ListFiles(folder + "\\" + e.name, child, out);
      continue;
    }
    std::string key = child;
    for (size_t at = 0; at < key.size(); at += text::CharLength(key, at)) key[at] = text::FoldAscii(key[at]);
    out[key] = files::Size(folder + "\\" + child);
  }
}

bool SameBytes(const std::string& a, const std::string& b) {
  win::UniqueFile fa(files::Open(a, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  win::UniqueFile fb(files::Open(b, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  if (!fa || !fb) return false;
  std::vector<char> ba(64 * 1024), bb(64 * 1024);
  for (;;) {
    DWORD ga = 0, gb = 0;
    if (!ReadFile(fa.get(), ba.data(), static_cast<DWORD>(ba.size()), &ga, nullptr) ||
        !ReadFile(fb.get(), bb.data(), static_cast<DWORD>(bb.size()), &gb, nullptr) || ga != gb) {
      return false;
    }
    if (ga == 0) return true;
    if (std::memcmp(ba.data(), bb.data(), ga) != 0) return false;
  }
}

// Whether the two folders hold the same files with the same bytes.
bool SameTree(const std::string& a, const std::string& b) {
  std::map<std::string, uint64_t> filesA, filesB;
  ListFiles(a, "", filesA);
  ListFiles(b, "", filesB);
  if (filesA != filesB) return false;
  for (const auto& [key, size] : filesA) {
    // The folded key finds the file on either side: names compare without case.
    if (!SameBytes(a + "\\" + key, b + "\\" + key)) return false;
  }
  return true;
}

// --- the journal --------------------------------------------------------------

struct Journal {
  Purpose purpose = Purpose::kImport;
  std::string game;
  std::string hero;
  std::string package;
  bool wasMounted = false;
};

constexpr std::string_view kPurposeWords[] = {"导入", "删除", "恢复"};

std::string JournalText(const Journal& j) {
  std::string text;
  text += "操作=" + std::string(kPurposeWords[static_cast<int>(j.purpose)]) + "\r\n";
  text += "游戏=" + j.game + "\r\n";
  text += "英雄=" + j.hero + "\r\n";
  text += "包=" + j.package + "\r\n";
  text += std::string("已挂载=") + (j.wasMounted ? "1" : "0") + "\r\n";
  return text;
}

std::optional<Journal> ParseJournal(std::string_view text) {
  std::map<std::string, std::string> values;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    size_t equals = line.find('=');
    if (equals != std::string_view::npos) values[std::string(line.substr(0, equals))] = line.substr(equals + 1);
    start = end + 2;
  }
  Journal j;
  auto purpose = std::find(std::begin(kPurposeWords), std::end(kPurposeWords), values["操作"]);
  if (purpose == std::end(kPurposeWords) || values["游戏"].empty() || values["英雄"].empty()) return std::nullopt;
  j.purpose = static_cast<Purpose>(purpose - std::begin(kPurposeWords));
  j.game = values["游戏"];
  j.hero = values["英雄"];
  j.package = values["包"];
  j.wasMounted = values["已挂载"] == "1";
  return j;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  win::UniqueFile file(files::Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

// --- keeping a moved folder -----------------------------------------------------

// Removes the oldest backups of the hero beyond the kept few.
void Prune(std::string_view hero) {
  std::vector<std::string> names = BackupNames(hero);
  for (size_t i = 0; i + kKeptPerHero < names.size(); ++i) folder_ops::RemoveFolderTree(HeroFolder(hero) + "\\" + names[i]);
}

// The staged folder of `hero` becomes a dated backup, unless the player
// could lose nothing with it: it holds only what the stock snapshot of
// `game` puts back, or exactly what a kept backup holds (that backup is
// then dated anew instead, as the newest).
void KeepStaged(std::string_view game, std::string_view hero, std::string_view taken = {}) {
  const std::string staging = StagingOf(hero);
  if (!folder_ops::IsFolder(staging)) return;
  if (character_snapshot::HoldsOnlyStock(game, hero, staging)) {
    folder_ops::RemoveFolderTree(staging);
    return;
  }
  for (const std::string& kept : BackupNames(hero)) {
    const std::string keptPath = HeroFolder(hero) + "\\" + kept;
    if (SameTree(staging, keptPath)) {
      folder_ops::RemoveFolderTree(staging);
      files::Move(keptPath, HeroFolder(hero) + "\\" + NewBackupName(hero, taken), 0);
      Prune(hero);
      return;
    }
  }
  files::Move(staging, HeroFolder(hero) + "\\" + NewBackupName(hero, taken), 0);
  Prune(hero);
}

// Backups an older version of the program left: the champion's files
// directly in its folder, or a "<hero>.new" it was moving when killed. Each
// becomes a dated backup of its own.
void AdoptOlderLayout() {
  std::vector<std::string> oldStaging;
  std::vector<std::string> heroes;
  files::FolderListing listing(Folder() + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    if (!e.IsFolder() || e.IsLink()) continue;
    if (text::EndsWith(e.name, kOldStagingSuffix)) {
      oldStaging.push_back(e.name);
    } else {
      heroes.push_back(e.name);
    }
  }
  for (const std::string& hero : heroes) {
    std::vector<std::string> loose;
    files::FolderListing children(HeroFolder(hero) + "\\*");
    for (files::FolderEntry e; children.Next(e);) {
      // The journal, the folder it guards, and the journal's temporary file
      // of a run killed while writing it, are this version's own.
      if (!IsBackupName(e.name) && !text::StartsWith(e.name, kStagingName)) loose.push_back(e.name);
    }
    if (loose.empty()) continue;
    const std::string target = HeroFolder(hero) + "\\" + NewBackupName(hero);
    folder_ops::CreateFolderTree(target);
    for (const std::string& name : loose) {
      files::Move(HeroFolder(hero) + "\\" + name, target + "\\" + name, MOVEFILE_COPY_ALLOWED);
    }
  }
  for (const std::string& name : oldStaging) {
    std::string hero = name.substr(0, name.size() - kOldStagingSuffix.size());
    folder_ops::CreateFolderTree(HeroFolder(hero));
    files::Move(Folder() + "\\" + name, HeroFolder(hero) + "\\" + NewBackupName(hero), 0);
  }
}

// The journal goes last; a champion folder left without any backup goes too.
void EndJournal(std::string_view hero) {
  files::Delete(JournalOf(hero));
  files::Delete(JournalOf(hero) + std::string(atomic_file::kWritingSuffix));
  files::RemoveFolder(HeroFolder(hero));
}

}  // namespace

std::string Folder() { return settings::ConfigFolder() + "\\角色备份"; }

std::string FailedMessage(std::string_view packageName) {
  return "无法把皮肤包“" + std::string(packageName) +
         "”对应英雄的数据文件夹移入备份（Config\\角色备份），其中的文件可能正被游戏使用。\r\n"
         "请先关闭游戏再试。游戏文件保持原样。";
}

Move::~Move() {
  if (moved_) Undo();
}

bool Move::Begin(std::string_view gameFolder, std::string_view hero, Purpose purpose, std::string_view package,
                 bool wasMounted) {
  if (hero.empty()) return true;
  game_ = std::string(gameFolder);
  const std::string characters = game_paths::CharactersFolder(gameFolder);
  // The folder's name as the game spells it ("Ahri" for the key "ahri"), so
  // that an undo puts it back under the same name.
  files::FolderListing listing(characters + "\\" + std::string(hero));
  for (files::FolderEntry e; listing.Next(e);) {
    if (e.IsFolder() && !e.IsLink()) heroFolder_ = e.name;
  }
  const bool present = !heroFolder_.empty();
  if (!present) heroFolder_ = std::string(hero);
  source_ = characters + "\\" + heroFolder_;
  if (!folder_ops::CreateFolderTree(HeroFolder(heroFolder_))) return false;
  AdoptOlderLayout();
  // A staged folder nobody journals is the player's: kept before anything else.
  if (folder_ops::IsFolder(StagingOf(heroFolder_)) &&
      files::Attributes(JournalOf(heroFolder_)) == INVALID_FILE_ATTRIBUTES) {
    files::Move(StagingOf(heroFolder_), HeroFolder(heroFolder_) + "\\" + NewBackupName(heroFolder_), 0);
  }
  // The journal comes first, even with nothing to move: a start after a kill
  // learns from it what the operation had begun.
  purpose_ = purpose;
  package_ = std::string(package);
  Journal journal{purpose, game_, heroFolder_, package_, wasMounted};
  if (!atomic_file::Write(JournalOf(heroFolder_), JournalText(journal))) return false;
  // The stock files of the champion leave with the folder: whatever follows,
  // they come back (now, or at the next start after a kill).
  marked_ = present && character_snapshot::MarkRestorePending();
  moved_ = !present || MoveFolder(source_, StagingOf(heroFolder_));
  if (!moved_) {
    if (marked_) character_snapshot::ClearRestorePending();
    EndJournal(heroFolder_);
  }
  return moved_;
}

void Move::Commit() {
  if (!moved_) return;
  moved_ = false;
  KeepStaged(game_, heroFolder_, purpose_ == Purpose::kRestore ? package_ : std::string());
  EndJournal(heroFolder_);
}

void Move::Undo() {
  if (!moved_) return;
  moved_ = false;
  const std::string staging = StagingOf(heroFolder_);
  if (folder_ops::IsFolder(staging)) {
    // Whatever the operation put in the champion's folder meanwhile makes way
    // for the player's own files.
    folder_ops::RemoveFolderTree(source_);
    if (!MoveFolder(staging, source_)) MergeInto(staging, source_);
  }
  // The player's own folder is back whole: nothing of the stock to restore.
  if (marked_) character_snapshot::ClearRestorePending();
  EndJournal(heroFolder_);
}

std::vector<Backup> List() {
  std::vector<Backup> backups;
  if (!folder_ops::IsFolder(Folder())) return backups;
  AdoptOlderLayout();
  files::FolderListing heroes(Folder() + "\\*");
  for (files::FolderEntry hero; heroes.Next(hero);) {
    if (!hero.IsFolder() || hero.IsLink()) continue;
    std::vector<std::string> names = BackupNames(hero.name);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      backups.push_back(Backup{hero.name, *it, HeroFolder(hero.name) + "\\" + *it, WhenOf(*it)});
    }
  }
  return backups;
}

RestoreResult Restore(std::string_view gameFolder, const Backup& backup) {
  if (!folder_ops::IsFolder(backup.path)) return RestoreResult::kGone;
  Move current;
  if (!current.Begin(gameFolder, backup.hero, Purpose::kRestore, backup.name)) return RestoreResult::kInUse;
  const std::string characters = game_paths::CharactersFolder(gameFolder);
  const std::string target = characters + "\\" + (current.hero().empty() ? backup.hero : current.hero());
  if (!folder_ops::CreateFolderTree(characters) || !MoveFolder(backup.path, target)) {
    current.Undo();
    return RestoreResult::kFailed;
  }
  current.Commit();
  return RestoreResult::kRestored;
}

std::string RestoredMessage(const Backup& backup) {
  std::string display = hero_names::DisplayName(backup.hero);
  return "已把 " + (display.empty() ? backup.hero : display) + " 在 " + backup.when +
         " 的备份放回游戏的 DATA\\Characters\\" + backup.hero + " 文件夹。\r\n"
         "被替换下来的文件夹已存为新的备份，可以再次恢复。";
}

std::string RestoreFailedMessage(RestoreResult result) {
  switch (result) {
    case RestoreResult::kGone:
      return "这个备份已经不在了（可能已被恢复或删除）。";
    case RestoreResult::kInUse:
      return "无法把游戏中这个英雄的数据文件夹移入备份，其中的文件可能正被游戏使用。\r\n请先关闭游戏再试。游戏文件保持原样。";
    default:
      return "恢复英雄数据失败！游戏文件和备份都保持原样。";
  }
}

std::vector<std::string> Recover() {
  std::vector<std::string> told;
  if (!folder_ops::IsFolder(Folder())) return told;
  files::FolderListing heroes(Folder() + "\\*");
  std::vector<std::string> journalled;
  for (files::FolderEntry hero; heroes.Next(hero);) {
    if (hero.IsFolder() && !hero.IsLink() && files::Attributes(JournalOf(hero.name)) != INVALID_FILE_ATTRIBUTES) {
      journalled.push_back(hero.name);
    }
  }
  for (const std::string& hero : journalled) {
    std::optional<std::string> text = ReadSmallFile(JournalOf(hero));
    std::optional<Journal> j = text ? ParseJournal(*text) : std::nullopt;
    const std::string staging = StagingOf(hero);
    if (!j) {
      // A journal that cannot be read still guards the player's files: they
      // stay as a backup.
      KeepStaged({}, hero);
      EndJournal(hero);
      continue;
    }
    const std::string source = game_paths::CharactersFolder(j->game) + "\\" + hero;
    const std::string archive = game_paths::SkinPath(j->game, j->package);
    std::optional<std::string> list = mount_list::Read(j->game);
    const bool listed = list && mount_list::IsMounted(*list, j->package);
    const bool archiveThere = !j->package.empty() && folder_ops::IsFile(archive);
    auto putBack = [&] {
      MergeInto(staging, source);
      EndJournal(hero);
    };
    switch (j->purpose) {
      case Purpose::kImport:
        if (archiveThere && listed) {
          KeepStaged(j->game, hero);
          EndJournal(hero);
          std::string display = hero_names::DisplayName(hero);
          settings::Write(settings::HeroNameFile(), j->package, settings::kKey, display);
          character_snapshot::Restore(j->game);
          told.push_back("上次导入“" + j->package + "”时程序被中断，导入已经完成。");
        } else {
          // The copy in the Skins folder was this import's own (an import
          // never replaces a package): it goes with the rest of the import.
          if (archiveThere && list) {
            files::SetAttributes(archive, FILE_ATTRIBUTE_NORMAL);
            files::Delete(archive);
          }
          putBack();
          told.push_back("上次导入“" + j->package + "”时程序被中断，导入已撤销，游戏文件保持原样。");
        }
        break;
      case Purpose::kRemoval:
        if (!archiveThere) {
          KeepStaged(j->game, hero);
          EndJournal(hero);
          character_snapshot::Restore(j->game);
          told.push_back("上次删除“" + j->package + "”时程序被中断，删除已经完成。");
        } else {
          putBack();
          if (j->wasMounted && list && !listed) {
            mount_list::Edit(j->game, [&](const std::string& loaded) {
              return mount_list::IsMounted(loaded, j->package) ? loaded : mount_list::AppendMountLine(loaded, j->package);
            });
          }
          told.push_back("上次删除“" + j->package + "”时程序被中断，删除已撤销，皮肤包保持原样。");
        }
        break;
      case Purpose::kRestore: {
        const std::string chosen = HeroFolder(hero) + "\\" + j->package;
        if (!folder_ops::IsFolder(chosen) && folder_ops::IsFolder(source)) {
          KeepStaged(j->game, hero, j->package);
          EndJournal(hero);
          told.push_back("上次恢复英雄数据时程序被中断，恢复已经完成。");
        } else {
          // What reached the game came from the chosen backup: it goes back
          // there, then the game's own folder comes back.
          MergeInto(source, chosen);
          putBack();
          told.push_back("上次恢复英雄数据时程序被中断，恢复已撤销，游戏文件和备份保持原样。");
        }
        break;
      }
    }
  }
  return told;
}

}  // namespace champion_backup
