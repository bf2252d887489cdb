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
#include "base/folder_move.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/kill_points.h"
#include "base/mount_list.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/diagnostic_log.h"
#include "base/win_handles.h"
#include "packages/character_snapshot.h"
#include "packages/game_files_watch.h"
#include "packages/hero_names.h"
#include "packages/hero_record.h"
#include "packages/pending_job_text.h"

namespace champion_backup {
namespace {

// Beside a champion's dated backups: the journal of the move under way.
constexpr std::string_view kJournalName = "进行中.txt";
// Where an older version of the program kept the folder it was moving.
constexpr std::string_view kStagingName = "进行中";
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

// --- the journal --------------------------------------------------------------

// How far a move has come. The journal is rewritten (whole, atomically) at
// each phase, before the phase's first change, so that a start after a kill
// knows which copy is the whole one.
enum class Phase {
  kMovingAside,  // the folder is (being) renamed aside; the operation runs
  kKeeping,      // the operation is done; the folder aside is copied into the backup `backup`
  kDiscarding,   // the operation is done; the folder aside held nothing to keep and goes
  kPuttingBack,  // the operation was given up; the folder aside goes back into the game
  kBringingIn,   // a restore: the folder is aside, the chosen backup is on its way in
  kOlder,        // a journal of an older version: the folder was moved into Config\...\进行中
};

struct Journal {
  Purpose purpose = Purpose::kImport;
  std::string game;
  std::string hero;
  std::string package;
  bool wasMounted = false;
  Phase phase = Phase::kMovingAside;
  std::string backup;  // kKeeping: the dated backup being made
};

constexpr std::string_view kPurposeWords[] = {"导入", "删除", "恢复"};
constexpr std::string_view kPhaseWords[] = {"移出", "保存", "丢弃", "放回", "放入"};

std::string JournalText(const Journal& j) {
  std::string text;
  text += "操作=" + std::string(kPurposeWords[static_cast<int>(j.purpose)]) + "\r\n";
  text += "游戏=" + j.game + "\r\n";
  text += "英雄=" + j.hero + "\r\n";
  text += "包=" + j.package + "\r\n";
  text += std::string("已挂载=") + (j.wasMounted ? "1" : "0") + "\r\n";
  text += "阶段=" + std::string(kPhaseWords[static_cast<int>(j.phase)]) + "\r\n";
  if (!j.backup.empty()) text += "备份=" + j.backup + "\r\n";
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
  auto found = values.find("阶段");
  if (found == values.end()) {
    j.phase = Phase::kOlder;
  } else {
    auto phase = std::find(std::begin(kPhaseWords), std::end(kPhaseWords), found->second);
    if (phase == std::end(kPhaseWords)) return std::nullopt;
    j.phase = static_cast<Phase>(phase - std::begin(kPhaseWords));
  }
  j.backup = values["备份"];
  // Names read from the journal become paths: only their own forms.
  if (j.phase == Phase::kKeeping && !IsBackupName(j.backup)) return std::nullopt;
  if (j.purpose == Purpose::kRestore ? !IsBackupName(j.package)
                                     : !j.package.empty() && !pending_jobs::IsPackageName(j.package)) {
    return std::nullopt;
  }
  if (j.hero.find_first_of("\\/:") != std::string::npos || j.hero == "." || j.hero == "..") return std::nullopt;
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

bool WriteJournal(const Journal& j) {
  if (!atomic_file::Write(JournalOf(j.hero), JournalText(j))) return false;
  kill_points::Reached("journal written");
  return true;
}

// The journal goes last; a champion folder left without any backup goes too.
void EndJournal(std::string_view hero) {
  files::Delete(JournalOf(hero));
  files::Delete(JournalOf(hero) + std::string(atomic_file::kWritingSuffix));
  files::RemoveFolder(HeroFolder(hero));
}

// --- keeping a moved folder -----------------------------------------------------

// Removes the oldest backups of the hero beyond the kept few.
void Prune(std::string_view hero) {
  std::vector<std::string> names = BackupNames(hero);
  for (size_t i = 0; i + kKeptPerHero < names.size(); ++i) folder_ops::RemoveFolderTree(HeroFolder(hero) + "\\" + names[i]);
}

// Puts the folder aside back into the game: whatever stands in its place
// (stock files, or what the operation put there) makes way, then one rename
// on the game's volume. False, with the folder still aside, when something
// could not be removed (a file the game holds).
bool PutBack(const std::string& staging, const std::string& source) {
  if (!folder_ops::IsFolder(staging)) return true;
  folder_ops::RemoveFolderTree(source);
  if (files::Attributes(source) != INVALID_FILE_ATTRIBUTES) return false;
  if (!files::Move(staging, source, 0)) {
    diagnostic_log::NoteError(GetLastError());
    return false;
  }
  kill_points::Reached("put back");
  return true;
}

// The phase after the operation: the folder aside of `j.hero` becomes a
// dated backup, unless the player could lose nothing with it: it holds only
// what the stock snapshot of the game puts back, or exactly what a kept
// backup holds (that backup is then dated anew instead, as the newest).
// `taken`: a backup name not to use (the one a restore has just put back).
// False when it could not be kept now; the journal then stays at kKeeping.
bool Keep(Journal j, std::string_view taken) {
  const std::string staging = game_paths::HeroStagingFolder(j.game, j.hero);
  if (!folder_ops::IsFolder(staging)) return true;
  bool keep = !character_snapshot::HoldsOnlyStock(j.game, j.hero, staging);
  if (keep) {
    for (const std::string& kept : BackupNames(j.hero)) {
      const std::string keptPath = HeroFolder(j.hero) + "\\" + kept;
      if (!folder_move::SameTree(staging, keptPath)) continue;
      files::Move(keptPath, HeroFolder(j.hero) + "\\" + NewBackupName(j.hero, taken), 0);
      keep = false;
      break;
    }
  }
  j.phase = keep ? Phase::kKeeping : Phase::kDiscarding;
  j.backup = keep ? NewBackupName(j.hero, taken) : std::string();
  if (!WriteJournal(j)) return false;
  if (keep && !folder_move::MoveFolder(staging, HeroFolder(j.hero) + "\\" + j.backup)) return false;
  folder_ops::RemoveFolderTree(staging);
  Prune(j.hero);
  return true;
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

// A folder aside that no journal guards (its journal lost) is the player's:
// it becomes a backup of its own before anything else moves.
void KeepUnjournalled(std::string_view game, std::string_view hero) {
  const std::string staging = game_paths::HeroStagingFolder(game, hero);
  if (folder_ops::IsFolder(staging) && files::Attributes(JournalOf(hero)) == INVALID_FILE_ATTRIBUTES) {
    folder_move::MoveFolder(staging, HeroFolder(hero) + "\\" + NewBackupName(hero));
  }
  if (folder_ops::IsFolder(StagingOf(hero)) && files::Attributes(JournalOf(hero)) == INVALID_FILE_ATTRIBUTES) {
    files::Move(StagingOf(hero), HeroFolder(hero) + "\\" + NewBackupName(hero), 0);
  }
}

// Why a journalled step could not be finished now.
enum class Wait {
  kHeld,         // a file of the champion's folder is held by the running game
  kUnreachable,  // the game folder's drive is not there
  kConfigFull,   // the backup could not be written into Config
};

std::string OperationWords(const Journal& j) {
  switch (j.purpose) {
    case Purpose::kImport:
      return "导入“" + j.package + "”";
    case Purpose::kRemoval:
      return "删除“" + j.package + "”";
    case Purpose::kRestore:
      return "恢复英雄数据";
  }
  return {};
}

std::string WaitingSentence(const Journal& j, Wait why) {
  const std::string start = "上次" + OperationWords(j) + "时程序被中断，";
  switch (why) {
    case Wait::kHeld:
      return start + "游戏文件夹中 " + j.hero + " 的数据文件正被游戏使用，游戏结束后将自动恢复。";
    case Wait::kUnreachable:
      return start + "游戏文件夹 " + j.game + " 现在无法访问，能访问后将自动完成。";
    case Wait::kConfigFull:
      return start + "操作已经完成，但 " + j.hero +
             " 原来的数据文件夹无法存入备份（Config 所在的磁盘空间不足？），暂时留在游戏文件夹中（" + j.hero +
             std::string(game_paths::kHeroStagingSuffix) + "），下次启动时再存。";
  }
  return {};
}

// Finishes or undoes the journalled move of one hero. The sentence for the
// player, or nothing when there was nothing to say. `finished` tells
// whether the journal has ended.
std::optional<std::string> RecoverHero(const std::string& hero, bool& finished);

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
  staging_ = game_paths::HeroStagingFolder(gameFolder, heroFolder_);
  if (!folder_ops::CreateFolderTree(HeroFolder(heroFolder_))) return false;
  AdoptOlderLayout();
  // A move of this hero a killed run left, or one whose last step waited,
  // is finished first; while it cannot be, nothing else moves.
  if (files::Attributes(JournalOf(heroFolder_)) != INVALID_FILE_ATTRIBUTES) {
    bool finished = false;
    RecoverHero(heroFolder_, finished);
    if (!finished) return false;
    folder_ops::CreateFolderTree(HeroFolder(heroFolder_));
  }
  KeepUnjournalled(game_, heroFolder_);
  // The journal comes first, even with nothing to move: a start after a kill
  // learns from it what the operation had begun.
  purpose_ = purpose;
  package_ = std::string(package);
  Journal journal{purpose, game_, heroFolder_, package_, wasMounted, Phase::kMovingAside, {}};
  if (!WriteJournal(journal)) return false;
  // The stock files of the champion leave with the folder: whatever follows,
  // they come back (now, or at the next start after a kill). A restore
  // brings a whole folder of the player's, tables and all, which the stock
  // files must not replace.
  marked_ = present && purpose != Purpose::kRestore && character_snapshot::MarkRestorePending();
  // One rename beside itself, on the game's own volume: the folder is in the
  // game or aside, never in two halves. A folder with a file the game holds
  // open cannot be renamed on Windows.
  moved_ = !present || files::Move(source_, staging_, 0);
  if (!moved_) {
    diagnostic_log::NoteError(GetLastError());
    if (marked_) character_snapshot::ClearRestorePending();
    EndJournal(heroFolder_);
    return false;
  }
  kill_points::Reached("moved aside");
  return true;
}

bool Move::BringingIn() {
  Journal journal{purpose_, game_, heroFolder_, package_, false, Phase::kBringingIn, {}};
  return WriteJournal(journal);
}

bool Move::Commit() {
  if (!moved_) return true;
  moved_ = false;
  game_files_watch::Changed(game_, "Characters\\" + heroFolder_);
  Journal journal{purpose_, game_, heroFolder_, package_, false, Phase::kMovingAside, {}};
  if (!Keep(journal, purpose_ == Purpose::kRestore ? package_ : std::string())) return false;
  EndJournal(heroFolder_);
  return true;
}

void Move::Undo() {
  if (!moved_) return;
  moved_ = false;
  game_files_watch::Changed(game_, "Characters\\" + heroFolder_);
  Journal journal{purpose_, game_, heroFolder_, package_, false, Phase::kPuttingBack, {}};
  WriteJournal(journal);
  // Whatever the operation put in the champion's folder meanwhile makes way
  // for the player's own files. When that cannot be done now, the journal
  // stays and the next start (or the end of the game) finishes it.
  if (!PutBack(staging_, source_)) return;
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
  // The backup arrives whole under the champion's name or not at all (across
  // drives: copied beside it, then one rename), and only then leaves Config.
  if (!folder_ops::CreateFolderTree(characters) || !current.BringingIn() ||
      !folder_move::MoveFolder(backup.path, target)) {
    current.Undo();
    return RestoreResult::kFailed;
  }
  current.Commit();
  return RestoreResult::kRestored;
}

std::string KeepFailedStatus(std::string_view hero) {
  return std::string(hero) + " 原来的数据文件夹无法存入备份（Config 所在的磁盘空间不足？），暂时留在游戏文件夹中（" +
         std::string(hero) + std::string(game_paths::kHeroStagingSuffix) + "），下次启动时再存。";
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

namespace {

std::string DoneSentence(const Journal& j) {
  switch (j.purpose) {
    case Purpose::kImport:
      return "上次导入“" + j.package + "”时程序被中断，导入已经完成。";
    case Purpose::kRemoval:
      return "上次删除“" + j.package + "”时程序被中断，删除已经完成。";
    case Purpose::kRestore:
      return "上次恢复英雄数据时程序被中断，恢复已经完成。";
  }
  return {};
}

std::string UndoneSentence(const Journal& j) {
  switch (j.purpose) {
    case Purpose::kImport:
      return "上次导入“" + j.package + "”时程序被中断，导入已撤销，游戏文件保持原样。";
    case Purpose::kRemoval:
      return "上次删除“" + j.package + "”时程序被中断，删除已撤销，皮肤包保持原样。";
    case Purpose::kRestore:
      return "上次恢复英雄数据时程序被中断，恢复已撤销，游戏文件和备份保持原样。";
  }
  return {};
}

// What the operation does after its move has been kept: the package's hero
// recorded, the stock files back.
void FinishOperation(const Journal& j) {
  if (j.purpose == Purpose::kImport) {
    hero_record::Write(j.game, j.package, hero_names::DisplayName(j.hero));
  }
  if (j.purpose != Purpose::kRestore) character_snapshot::Restore(j.game);
}

std::string GoneGameSentence(const Journal& j) {
  return "上次" + OperationWords(j) + "时程序被中断，但游戏文件夹 " + j.game + " 已经不在了，无法完成。";
}

// A journal of an older version: its folder was moved into Config\...\进行中,
// file by file across drives, so either half may be partial. Nothing is
// taken for the whole one: what was moved stays as a dated backup, and the
// game's folder stays as it is.
std::string RecoverOlder(const Journal& j, bool listed, bool archiveThere, bool listReadable) {
  const std::string staging = StagingOf(j.hero);
  if (folder_ops::IsFolder(staging)) files::Move(staging, HeroFolder(j.hero) + "\\" + NewBackupName(j.hero), 0);
  const bool done = j.purpose == Purpose::kImport ? archiveThere && listed
                    : j.purpose == Purpose::kRemoval ? !archiveThere
                                                     : false;
  if (j.purpose == Purpose::kImport && !done && archiveThere && listReadable) {
    files::SetAttributes(game_paths::SkinPath(j.game, j.package), FILE_ATTRIBUTE_NORMAL);
    files::Delete(game_paths::SkinPath(j.game, j.package));
  }
  if (j.purpose == Purpose::kRemoval && !done && j.wasMounted && listReadable && !listed) {
    mount_list::Edit(j.game, [&](const std::string& loaded) {
      return mount_list::IsMounted(loaded, j.package) ? loaded : mount_list::AppendMountLine(loaded, j.package);
    });
  }
  if (done) FinishOperation(j);
  return "上次操作“" + j.package + "”时程序被中断，当时移出的英雄数据已存为备份，可用“工具 → 恢复英雄数据…”放回。";
}

std::optional<std::string> RecoverHero(const std::string& hero, bool& finished) {
  finished = false;
  std::optional<std::string> text = ReadSmallFile(JournalOf(hero));
  std::optional<Journal> parsed = text ? ParseJournal(*text) : std::nullopt;
  if (!parsed) {
    // A journal that cannot be read still guards the player's files: what
    // an older version left aside in Config stays as a backup. (A folder
    // aside in the game is found by the next move of the hero.)
    if (folder_ops::IsFolder(StagingOf(hero))) {
      files::Move(StagingOf(hero), HeroFolder(hero) + "\\" + NewBackupName(hero), 0);
    }
    EndJournal(hero);
    finished = true;
    return std::nullopt;
  }
  Journal j = *parsed;
  j.hero = hero;
  switch (game_paths::PresenceOf(j.game)) {
    case game_paths::Presence::kThere:
      break;
    case game_paths::Presence::kUnreachable:
      return WaitingSentence(j, Wait::kUnreachable);
    case game_paths::Presence::kGone:
      // Its folder aside went with it; a backup already in Config stays.
      diagnostic_log::Write("启动", j.package, GoneGameSentence(j), 0);
      EndJournal(hero);
      finished = true;
      return GoneGameSentence(j);
  }
  // Whatever is done below changes the champion's folder: the program's own
  // change, not the game's.
  game_files_watch::Changed(j.game, "Characters\\" + hero);
  const std::string source = game_paths::CharactersFolder(j.game) + "\\" + hero;
  const std::string staging = game_paths::HeroStagingFolder(j.game, hero);
  const std::string archive = game_paths::SkinPath(j.game, j.package);
  std::optional<std::string> list = mount_list::Read(j.game);
  const bool listed = list && mount_list::IsMounted(*list, j.package);
  const bool archiveThere = !j.package.empty() && folder_ops::IsFile(archive);

  if (j.phase == Phase::kOlder) {
    std::string sentence = RecoverOlder(j, listed, archiveThere, list.has_value());
    EndJournal(hero);
    finished = true;
    return sentence;
  }
  if (j.phase == Phase::kBringingIn) {
    // The chosen backup arrives by one rename: a champion's folder in the
    // game now is that backup, whole, and what is left of it in Config goes.
    if (folder_ops::IsFolder(source)) {
      folder_ops::RemoveFolderTree(HeroFolder(hero) + "\\" + j.package);
      if (!Keep(j, j.package)) return WaitingSentence(j, Wait::kConfigFull);
      EndJournal(hero);
      finished = true;
      return DoneSentence(j);
    }
    folder_move::DiscardCopy(source);
    j.phase = Phase::kPuttingBack;
    WriteJournal(j);
  }
  if (j.phase == Phase::kMovingAside) {
    bool done = false;
    switch (j.purpose) {
      case Purpose::kImport:
        done = archiveThere && listed;
        break;
      case Purpose::kRemoval:
        done = !archiveThere;
        break;
      case Purpose::kRestore:
        // The chosen backup had not begun to move in.
        done = false;
        break;
    }
    if (done) {
      if (!Keep(j, std::string())) return WaitingSentence(j, Wait::kConfigFull);
      FinishOperation(j);
      EndJournal(hero);
      finished = true;
      return DoneSentence(j);
    }
    // Given up: what the operation made goes, the folder comes back.
    if (j.purpose == Purpose::kImport && archiveThere && list) {
      // The copy in the Skins folder was this import's own (an import never
      // replaces a package): it goes with the rest of the import.
      files::SetAttributes(archive, FILE_ATTRIBUTE_NORMAL);
      files::Delete(archive);
    }
    j.phase = Phase::kPuttingBack;
    WriteJournal(j);
  }
  switch (j.phase) {
    case Phase::kKeeping:
    case Phase::kDiscarding: {
      // The operation was done; only its folder aside waited to be kept.
      if (j.phase == Phase::kKeeping) {
        const std::string backup = HeroFolder(hero) + "\\" + j.backup;
        if (!folder_ops::IsFolder(backup) && folder_ops::IsFolder(staging) &&
            !folder_move::MoveFolder(staging, backup)) {
          return WaitingSentence(j, Wait::kConfigFull);
        }
      }
      folder_ops::RemoveFolderTree(staging);
      Prune(hero);
      FinishOperation(j);
      EndJournal(hero);
      finished = true;
      return DoneSentence(j);
    }
    case Phase::kPuttingBack: {
      if (!PutBack(staging, source)) return WaitingSentence(j, Wait::kHeld);
      if (j.purpose == Purpose::kRemoval && j.wasMounted && list && !listed && archiveThere) {
        mount_list::Edit(j.game, [&](const std::string& loaded) {
          return mount_list::IsMounted(loaded, j.package) ? loaded : mount_list::AppendMountLine(loaded, j.package);
        });
      }
      EndJournal(hero);
      finished = true;
      return UndoneSentence(j);
    }
    default:
      return std::nullopt;
  }
}

std::vector<std::string> JournalledHeroes() {
  std::vector<std::string> journalled;
  if (!folder_ops::IsFolder(Folder())) return journalled;
  files::FolderListing heroes(Folder() + "\\*");
  for (files::FolderEntry hero; heroes.Next(hero);) {
    if (hero.IsFolder() && !hero.IsLink() && files::Attributes(JournalOf(hero.name)) != INVALID_FILE_ATTRIBUTES) {
      journalled.push_back(hero.name);
    }
  }
  return journalled;
}

}  // namespace

std::vector<std::string> Recover() {
  std::vector<std::string> told;
  for (const std::string& hero : JournalledHeroes()) {
    bool finished = false;
    if (std::optional<std::string> sentence = RecoverHero(hero, finished)) told.push_back(std::move(*sentence));
  }
  return told;
}

bool AnyUnfinished() { return !JournalledHeroes().empty(); }

}  // namespace champion_backup
