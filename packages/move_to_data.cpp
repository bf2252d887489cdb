#include "packages/move_to_data.h"

#include <windows.h>

#include <vector>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/diagnostic_log.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/kill_points.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/win_handles.h"
#include "packages/archive_extraction.h"
#include "packages/game_files_watch.h"
#include "packages/progress_report.h"
#include "packages/scratch_folder.h"

namespace move_to_data {
namespace {

// A copy into Game\DATA, and a saved file, goes through this name first.
constexpr std::string_view kCopying = ".copying";

std::string JournalFile() { return JournalFolder() + "\\进行中.txt"; }
std::string SavedFolder() { return JournalFolder() + "\\替换前"; }

// Everything one move will do to Game\DATA, known before it does any of it.
// Paths are relative to Game\DATA.
struct Plan {
  std::string game;
  std::string package;
  std::vector<std::string> replaced;        // files there now, saved before they are replaced
  std::vector<std::string> added;           // files that are not there yet
  std::vector<std::string> createdFolders;  // folders that are not there yet, parents first
};

void PlanTree(const std::string& source, const std::string& destination, const std::string& relative, Plan& plan) {
  std::string from = relative.empty() ? source : source + "\\" + relative;
  files::FolderListing listing(from + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    std::string child = relative.empty() ? e.name : relative + "\\" + e.name;
    if (e.IsFolder()) {
      if (!folder_ops::IsFolder(destination + "\\" + child)) plan.createdFolders.push_back(child);
      PlanTree(source, destination, child, plan);
    } else if (folder_ops::IsFile(destination + "\\" + child)) {
      plan.replaced.push_back(child);
    } else {
      plan.added.push_back(child);
    }
  }
}

constexpr std::string_view kGameKey = "游戏=";
constexpr std::string_view kPackageKey = "包=";
constexpr std::string_view kReplacedKey = "替换=";
constexpr std::string_view kAddedKey = "新增=";
constexpr std::string_view kFolderKey = "新建文件夹=";

std::string JournalText(const Plan& plan) {
  std::string text;
  auto line = [&](std::string_view key, const std::string& value) {
    text += key;
    text += value;
    text += "\r\n";
  };
  line(kGameKey, plan.game);
  line(kPackageKey, plan.package);
  for (const std::string& f : plan.createdFolders) line(kFolderKey, f);
  for (const std::string& f : plan.replaced) line(kReplacedKey, f);
  for (const std::string& f : plan.added) line(kAddedKey, f);
  return text;
}

std::optional<Plan> ParseJournal(std::string_view text) {
  Plan plan;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 2;
    auto value = [&](std::string_view key) { return std::string(line.substr(key.size())); };
    if (text::StartsWith(line, kGameKey)) {
      plan.game = value(kGameKey);
    } else if (text::StartsWith(line, kPackageKey)) {
      plan.package = value(kPackageKey);
    } else if (text::StartsWith(line, kFolderKey)) {
      plan.createdFolders.push_back(value(kFolderKey));
    } else if (text::StartsWith(line, kReplacedKey)) {
      plan.replaced.push_back(value(kReplacedKey));
    } else if (text::StartsWith(line, kAddedKey)) {
      plan.added.push_back(value(kAddedKey));
    }
  }
  if (plan.game.empty()) return std::nullopt;
  return plan;
}

std::string ParentOf(const std::string& path) {
  size_t cut = std::string::npos;
  for (size_t at = 0; at < path.size(); at += text::CharLength(path, at)) {
    if (path[at] == '\\') cut = at;
  }
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Puts Game\DATA back as the plan found it: saved files back in place (a
// saved file that exists is whole: it arrived by rename), added files and
// the temporary names of every copy gone, created folders removed when
// empty. True only when every step was carried out and read back; a file
// the running game holds makes it false, and the journal with the saved
// files must then stay until it can be finished. Safe to run again.
// The program's own changes of Game\DATA, not the game's.
void NoteChanges(const Plan& plan) {
  std::vector<std::string> changed = plan.replaced;
  changed.insert(changed.end(), plan.added.begin(), plan.added.end());
  game_files_watch::Changed(plan.game, changed);
}

bool RollBack(const Plan& plan) {
  const std::string data = game_paths::DataFolder(plan.game);
  NoteChanges(plan);
  bool whole = true;
  for (const std::string& relative : plan.replaced) {
    const std::string target = data + "\\" + relative;
    const std::string saved = SavedFolder() + "\\" + relative;
    files::Delete(target + std::string(kCopying));
    if (!folder_ops::IsFile(saved)) continue;  // not saved yet: the copy never began
    if (!atomic_file::Copy(saved, target, kCopying)) whole = false;
    kill_points::Reached("original put back");
  }
  for (const std::string& relative : plan.added) {
    const std::string target = data + "\\" + relative;
    files::Delete(target + std::string(kCopying));
    if (files::Attributes(target) == INVALID_FILE_ATTRIBUTES) continue;
    files::SetAttributes(target, FILE_ATTRIBUTE_NORMAL);
    files::Delete(target);
    if (files::Attributes(target) != INVALID_FILE_ATTRIBUTES) whole = false;
  }
  // Deepest first; a folder that holds anything else stays.
  for (auto it = plan.createdFolders.rbegin(); it != plan.createdFolders.rend(); ++it) {
    files::RemoveFolder(data + "\\" + *it);
  }
  return whole;
}

// The journal goes first (the move is then done, or rolled back), then what
// it kept.
void EndJournal() {
  files::Delete(JournalFile());
  folder_ops::RemoveFolderTree(JournalFolder());
}

// Saves every file the plan replaces; each saved file arrives whole.
bool SaveReplaced(const Plan& plan) {
  const std::string data = game_paths::DataFolder(plan.game);
  for (const std::string& relative : plan.replaced) {
    const std::string saved = SavedFolder() + "\\" + relative;
    if (!folder_ops::CreateFolderTree(ParentOf(saved)) || !atomic_file::Copy(data + "\\" + relative, saved, kCopying)) {
      return false;
    }
    kill_points::Reached("original saved");
  }
  return true;
}

bool CopyIn(const Plan& plan, const std::string& source, const progress_report::StepFunction& progress) {
  const std::string data = game_paths::DataFolder(plan.game);
  for (const std::string& folder : plan.createdFolders) {
    if (!folder_ops::CreateFolderTree(data + "\\" + folder)) return false;
  }
  const uint64_t total = plan.replaced.size() + plan.added.size();
  uint64_t copied = 0;
  for (const auto* list : {&plan.replaced, &plan.added}) {
    for (const std::string& relative : *list) {
      if (!atomic_file::Copy(source + "\\" + relative, data + "\\" + relative, kCopying)) return false;
      kill_points::Reached("file merged");
      progress(++copied, total);
    }
  }
  return true;
}

// Whether another program holds the file open so that it can be neither
// read by everyone nor replaced: the running game does so with its data.
bool HeldByAnotherProgram(const std::string& path) {
  win::UniqueFile file(files::Open(path, GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING, 0));
  if (file) return false;
  DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

enum class MergeResult { kDone, kFailed, kHeld };

std::optional<Plan> ReadJournal() {
  win::UniqueFile file(files::Open(JournalFile(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  std::string text;
  char buffer[16384];
  DWORD got = 0;
  while (file && ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return ParseJournal(text);
}

// The running game holds a file of a roll-back: said so, and finished once
// the game has ended.
std::string WaitingSentence(const Plan& plan) {
  return "上次“移至DATA”（" + plan.package + "）没有完成（程序被中断），要恢复的游戏文件正被游戏使用，游戏结束后将自动恢复。";
}

// Merges the tree `source` into Game\DATA of `game`, all or nothing.
MergeResult Merge(const std::string& game, std::string_view package, const std::string& source,
                  const progress_report::StepFunction& progress) {
  // The saved files of a move whose roll-back still waits are the only copy
  // of the game's originals: that move is finished first, or nothing starts.
  if (folder_ops::IsFolder(JournalFolder()) && Recover().has_value() && folder_ops::IsFolder(JournalFolder())) {
    return MergeResult::kHeld;
  }
  Plan plan;
  plan.game = game;
  plan.package = std::string(package);
  PlanTree(source, game_paths::DataFolder(game), "", plan);
  // Nothing changes before the journal is on the disk.
  folder_ops::RemoveFolderTree(JournalFolder());
  if (!folder_ops::CreateFolderTree(JournalFolder()) || !atomic_file::Write(JournalFile(), JournalText(plan))) {
    folder_ops::RemoveFolderTree(JournalFolder());
    return MergeResult::kFailed;
  }
  kill_points::Reached("journal written");
  if (SaveReplaced(plan) && CopyIn(plan, source, progress)) {
    NoteChanges(plan);
    EndJournal();
    return MergeResult::kDone;
  }
  // A roll-back the game keeps from finishing keeps its journal and the
  // saved originals; it is finished once the game has ended.
  const bool whole = RollBack(plan);
  if (whole) EndJournal();
  const std::string data = game_paths::DataFolder(game);
  if (!whole) return MergeResult::kHeld;
  for (const std::string& relative : plan.replaced) {
    if (HeldByAnotherProgram(data + "\\" + relative)) return MergeResult::kHeld;
  }
  return MergeResult::kFailed;
}

}  // namespace

std::string DoneStatus(std::string_view fileName) { return "已将 " + std::string(fileName) + " 移至DATA"; }

std::string JournalFolder() { return settings::ConfigFolder() + "\\移至DATA进行中"; }

pending_jobs::Outcome Run(packages::PackageUi& ui, std::string_view fileName) {
  using pending_jobs::Outcome;
  // With no row selected the archive path would be the Skins folder itself.
  if (fileName.empty()) return Outcome::kDone;
  scratch_folder::Reset();
  const std::string game = paths::GameFolder();
  const std::string unpacked = scratch_folder::Path() + "\\package";
  const std::string archive = game_paths::SkinPath(game, fileName);
  MergeResult result = MergeResult::kFailed;
  {
    progress_report::Report report(ui, "正在移至DATA " + std::string(fileName),
                                   files::Size(archive) >= progress_report::Report::kLargeBytes);
    // The whole package first: nothing is copied from one that cannot be
    // unpacked whole.
    bool unpacked_whole = archive_extraction::Extract(archive, unpacked, archive_extraction::Writing::Direct,
                                                      report.Step(0, 50)) == archive_extraction::Outcome::kOk;
    if (unpacked_whole) {
      std::string source = folder_ops::IsFolder(unpacked + "\\Game\\DATA\\Characters") ? unpacked + "\\Game\\DATA"
                                                                                          : unpacked + "\\DATA";
      if (folder_ops::IsFolder(source)) result = Merge(game, fileName, source, report.Step(50, 100));
    } else if (HeldByAnotherProgram(archive)) {
      result = MergeResult::kHeld;
    }
  }
  scratch_folder::Reset();
  if (result == MergeResult::kDone) {
    ui.ShowStatus(DoneStatus(fileName));
    return Outcome::kDone;
  }
  if (result == MergeResult::kHeld && ui.GameRunning()) return Outcome::kBlockedByGame;
  ui.Show(kFailed, packages::kErrorBox);
  return Outcome::kFailed;
}

std::optional<std::string> Recover() {
  if (!folder_ops::IsFolder(JournalFolder())) return std::nullopt;
  std::optional<Plan> plan = ReadJournal();
  if (!plan) {
    // No journal (killed while writing it, before anything changed) or
    // the saved files of a move that had finished: nothing to undo.
    EndJournal();
    return std::nullopt;
  }
  switch (game_paths::PresenceOf(plan->game)) {
    case game_paths::Presence::kThere:
      break;
    case game_paths::Presence::kUnreachable:
      return "上次“移至DATA”（" + plan->package + "）没有完成（程序被中断），游戏文件夹 " + plan->game +
             " 现在无法访问，能访问后将自动恢复。";
    case game_paths::Presence::kGone: {
      std::string sentence = "上次“移至DATA”（" + plan->package + "）没有完成（程序被中断），但游戏文件夹 " +
                             plan->game + " 已经不在了。";
      diagnostic_log::Write("移至DATA", plan->package, sentence);
      EndJournal();
      return sentence;
    }
  }
  if (!RollBack(*plan)) return WaitingSentence(*plan);
  EndJournal();
  return "上次“移至DATA”（" + plan->package + "）没有完成（程序被中断），游戏文件已恢复原样。";
}

bool Unfinished() { return folder_ops::IsFolder(JournalFolder()); }

}  // namespace move_to_data
