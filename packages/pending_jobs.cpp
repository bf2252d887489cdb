#include "packages/pending_jobs.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "base/atomic_file.h"
#include "base/diagnostic_log.h"
#include "base/file_system.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/settings.h"
#include "base/win_handles.h"

namespace pending_jobs {
namespace {

// Serialises every read-change-write of the file.
std::mutex g_lock;

// The jobs of the file; false when it is there but cannot be read (another
// program holds it), and then nothing may be written over it: the jobs it
// holds would be lost.
bool ReadLocked(std::vector<Job>& jobs) {
  jobs.clear();
  const std::string path = File();
  if (files::Attributes(path) == INVALID_FILE_ATTRIBUTES) return true;
  win::UniqueFile file(files::Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING));
  if (!file) return false;
  std::string bytes;
  char buffer[16384];
  DWORD got = 0;
  for (;;) {
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  jobs = Parse(bytes);
  return true;
}

// Replaces the file with `jobs`; with none left the file goes. True when,
// read back, the file holds exactly them.
bool WriteLocked(const std::vector<Job>& jobs) {
  const std::string path = File();
  // A file the player made read-only is not replaced behind their back.
  // Windows refuses it anyway; checked here too because a file system may
  // allow it (Wine running as root does).
  const DWORD attributes = files::Attributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  if (jobs.empty()) {
    if (files::Attributes(path) != INVALID_FILE_ATTRIBUTES) files::Delete(path);
    return files::Attributes(path) == INVALID_FILE_ATTRIBUTES;
  }
  if (!folder_ops::CreateFolderTree(settings::ConfigFolder())) return false;
  std::vector<Job> written;
  return atomic_file::Write(path, Serialize(jobs)) && ReadLocked(written) && written == jobs;
}

bool Matches(const std::optional<Identity>& now, const Job& job) { return now && *now == job.identity; }

// Adds a stale job to those dropped, once: a file that could not be written
// offers it again.
void Drop(std::vector<Job>& dropped, const Job& job) {
  if (std::find(dropped.begin(), dropped.end(), job) == dropped.end()) dropped.push_back(job);
}

// "删除 a.zip、b.zip；移至DATA c.zip": the names of each kind of work
// together (删除 and 全部删除 are one), at most a few names in all.
std::string Describe(const std::vector<Job>& jobs) {
  constexpr size_t kShown = 3;
  std::string out;
  size_t shown = 0;
  for (bool moves : {false, true}) {
    std::string names;
    for (const Job& job : jobs) {
      if ((job.kind == Kind::kMoveToData) != moves || shown == kShown) continue;
      if (!names.empty()) names += "、";
      names += job.package;
      ++shown;
    }
    if (names.empty()) continue;
    if (!out.empty()) out += "；";
    out += std::string(moves ? kMoveToDataWord : kRemoveWord) + " " + names;
  }
  if (jobs.size() > shown) out += " 等" + std::to_string(jobs.size()) + "项";
  return out;
}

}  // namespace

std::string File() { return settings::ConfigFolder() + "\\待办.txt"; }

std::vector<Job> List() {
  std::lock_guard<std::mutex> hold(g_lock);
  std::vector<Job> jobs;
  ReadLocked(jobs);
  return jobs;
}

std::optional<Identity> IdentityOf(std::string_view game, std::string_view package) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!files::AttributesEx(game_paths::SkinPath(game, package), data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  Identity identity;
  identity.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  identity.lastWrite =
      (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return identity;
}

bool Add(std::string_view game, Kind kind, const std::vector<std::string>& packages) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::vector<Job> jobs;
  if (!ReadLocked(jobs)) return false;
  bool added = false;
  for (const std::string& package : packages) {
    if (!IsPackageName(package)) continue;
    std::optional<Identity> identity = IdentityOf(game, package);
    if (!identity) continue;
    Job job{kind, package, *identity, std::string(game)};
    bool kept = false;
    for (const Job& earlier : jobs) kept = kept || SameWork(earlier, job);
    if (kept) continue;
    jobs.push_back(std::move(job));
    added = true;
  }
  return !added || WriteLocked(jobs);
}

bool Cancel(std::string_view game, std::string_view package) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::vector<Job> jobs;
  if (!ReadLocked(jobs)) return false;
  std::erase_if(jobs, [&](const Job& job) { return IsFor(job, package) && IsAt(job, game); });
  return WriteLocked(jobs);
}

std::vector<Job> NextRunnable(std::string_view game, std::vector<Job>& dropped, std::vector<Job>* gone) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::vector<Job> jobs;
  // A file that cannot be read offers nothing: its jobs wait for next time.
  if (!ReadLocked(jobs)) return {};
  std::vector<Job> next;
  std::vector<Job> kept;
  bool changed = false;
  // Before the first runnable job of this game folder, in a 全部删除 taken
  // along with it, or after them.
  enum class Stage { kBefore, kAllRemovals, kAfter } stage = Stage::kBefore;
  for (const Job& job : jobs) {
    if (!IsAt(job, game)) {
      // Another game folder's job waits for it; one whose folder has gone
      // can never run.
      if (gone && game_paths::PresenceOf(job.game) == game_paths::Presence::kGone) {
        Drop(*gone, job);
        changed = true;
      } else {
        kept.push_back(job);
      }
      continue;
    }
    const bool runnable = Matches(IdentityOf(game, job.package), job);
    switch (stage) {
      case Stage::kBefore:
        // Stale jobs before the first runnable one go.
        if (!runnable) {
          Drop(dropped, job);
          changed = true;
          continue;
        }
        next.push_back(job);
        kept.push_back(job);
        stage = job.kind == Kind::kRemoveAll ? Stage::kAllRemovals : Stage::kAfter;
        continue;
      case Stage::kAllRemovals:
        // A 全部删除 takes the 全部删除 jobs right after it along; stale ones
        // among them go.
        if (job.kind == Kind::kRemoveAll) {
          if (runnable) {
            next.push_back(job);
            kept.push_back(job);
          } else {
            Drop(dropped, job);
            changed = true;
          }
          continue;
        }
        stage = Stage::kAfter;
        kept.push_back(job);
        continue;
      case Stage::kAfter:
        kept.push_back(job);
        continue;
    }
  }
  // A file that cannot be written keeps the stale jobs; they are dropped
  // again next time, and nothing runs from them meanwhile.
  if (changed) WriteLocked(kept);
  return next;
}

bool Finish(const Job& job) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::vector<Job> jobs;
  if (!ReadLocked(jobs)) return false;
  size_t before = jobs.size();
  std::erase_if(jobs, [&](const Job& kept) { return kept == job; });
  return jobs.size() == before || WriteLocked(jobs);
}

RunReport Run(packages::PackageUi& ui, std::string_view game, const Operations& operations,
              const std::function<bool()>& gameRunning) {
  RunReport report;
  bool ran = false;
  while (!report.blocked) {
    if (gameRunning && gameRunning()) {
      report.blocked = true;
      break;
    }
    std::vector<Job> next = NextRunnable(game, report.dropped, &report.gone);
    if (next.empty()) break;
    ran = true;
    std::vector<Outcome> outcomes;
    if (next.front().kind == Kind::kRemoveAll) {
      std::vector<std::string> names;
      for (const Job& job : next) names.push_back(job.package);
      if (operations.removeAll) outcomes = operations.removeAll(ui, names);
    } else {
      const auto& operation = next.front().kind == Kind::kRemove ? operations.remove : operations.moveToData;
      if (operation) outcomes.push_back(operation(ui, next.front().package));
    }
    for (size_t i = 0; i < next.size(); ++i) {
      // An outcome the operation did not give: the job waits, nothing lost.
      Outcome outcome = i < outcomes.size() ? outcomes[i] : Outcome::kBlockedByGame;
      if (outcome == Outcome::kBlockedByGame) {
        report.blocked = true;
        continue;
      }
      (outcome == Outcome::kDone ? report.done : report.failed).push_back(next[i]);
      // A file that cannot be written would offer the job again: the run
      // stops, and the job runs again next time (every operation finds a
      // job already done as done, or its package gone).
      if (!Finish(next[i])) report.blocked = true;
    }
  }
  for (const Job& job : report.gone) {
    diagnostic_log::Write("完成待办", job.package, "游戏文件夹 " + job.game + " 已不在，已取消待办");
  }
  if (ran || !report.dropped.empty() || !report.gone.empty()) {
    ui.RefreshList();
    std::string status = RunStatus(report);
    if (!status.empty()) ui.ShowStatus(status);
  }
  return report;
}

std::string RunStatus(const RunReport& report) {
  std::string status;
  if (!report.done.empty()) status = "游戏已结束，已完成待办：" + Describe(report.done);
  if (!report.failed.empty()) {
    if (!status.empty()) status += "。";
    status += "未能完成：" + Describe(report.failed);
  }
  if (!report.dropped.empty()) {
    if (!status.empty()) status += "。";
    status += "皮肤包已改变或已不在，已取消待办：" + Describe(report.dropped);
  }
  if (!report.gone.empty()) {
    if (!status.empty()) status += "。";
    status += "游戏文件夹已不在，已取消待办：" + Describe(report.gone);
  }
  return status;
}

std::string DeferredMessage(Kind kind, const std::vector<std::string>& packages) {
  const char* what = kind == Kind::kMoveToData ? "移至DATA" : "删除";
  std::string text;
  if (packages.size() == 1) {
    text = kind == Kind::kMoveToData
               ? "皮肤包“" + packages.front() + "”要替换的游戏文件正被游戏使用，现在无法移至DATA。\r\n"
               : "皮肤包“" + packages.front() + "”正被游戏使用，现在无法" + what + "。\r\n";
  } else {
    text = std::string("以下皮肤包正被游戏使用，现在无法") + what + "：\r\n";
    for (const std::string& package : packages) text += "\r\n" + package;
    text += "\r\n\r\n";
  }
  text += kAfterGame;
  text += "\r\n如要取消，请在右键菜单中选择“取消待办”。";
  return text;
}

bool Defer(packages::PackageUi& ui, std::string_view game, Kind kind, const std::vector<std::string>& packages) {
  if (!Add(game, kind, packages)) return false;
  // Named in the box: the packages that now have such a job (one gone in
  // the meantime has none, and needs none).
  const std::vector<Job> jobs = List();
  const Job probe{kind, {}, {}, std::string(game)};
  std::vector<std::string> kept;
  for (const std::string& package : packages) {
    for (const Job& job : jobs) {
      Job asked = probe;
      asked.package = package;
      if (SameWork(job, asked)) {
        kept.push_back(package);
        break;
      }
    }
  }
  if (kept.empty()) return false;
  ui.RefreshList();
  ui.Show(DeferredMessage(kind, kept), packages::kInfoBox);
  return true;
}

std::string CancelledStatus(std::string_view package) { return "已取消“" + std::string(package) + "”的待办"; }

void CancelCommand(packages::PackageUi& ui, std::string_view game, std::string_view package) {
  if (package.empty()) return;
  if (!Cancel(game, package)) {
    ui.Show(kCancelFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
  ui.ShowStatus(CancelledStatus(package));
}

}  // namespace pending_jobs
