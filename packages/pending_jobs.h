// Jobs kept for after the game: a removal, 全部删除 or "移至DATA" that meets
// a package or game file the running game holds open does what it can now
// and keeps the rest here, in Config\待办.txt (pending_job_text.h gives its
// form), so that it survives a restart of the program or of Windows. Once
// the game's processes have all ended, the jobs run in order through the
// same operations as the menu commands, with their backups and checks.
//
// Every change of the file is one read-change-write under one lock, written
// whole through a temporary name (atomic_file.h): a killed program leaves
// the old list or the new one. A job leaves the file only after it has run,
// so a run cut short by a kill is run again at the next chance; a job whose
// package is then gone or changed is dropped and said so.
//
// Threads: the changes and the run happen on the operation worker; List may
// be read by the skin list refresh on any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/package_ui.h"
#include "packages/pending_job_text.h"

namespace pending_jobs {

// Config\待办.txt under the program folder.
std::string File();

// The jobs waiting, in the order they were kept; none when the file is
// missing or unreadable.
std::vector<Job> List();

// The package `Game\Skins\<package>` of `game` as it lies now; nothing when
// no such file is there.
std::optional<Identity> IdentityOf(std::string_view game, std::string_view package);

// Keeps a job of `kind` at the game folder `game` for each of `packages`, as
// each lies now, after the
// jobs already kept, in one write. A package that already has a job doing
// the same work keeps that one; a package that is not in the Skins folder
// gets none. True when the file, read back, holds a job for every package
// that is there; false (and the file as it was) when it cannot be read or
// written.
bool Add(std::string_view game, Kind kind, const std::vector<std::string>& packages);

// "取消待办": drops every job of the package at the game folder `game`. True
// when, read back, none is left (also when there was none); false when the
// file cannot be read or written, which leaves it as it was.
bool Cancel(std::string_view game, std::string_view package);

// The next job to run at the game folder `game`: the first of its jobs whose
// package is as it was kept, and when that is a 全部删除, the 全部删除 jobs
// right after it as well (they run as one, as the command ran them). Its
// jobs before it, or among those, whose package has changed or gone are
// dropped from the file and added to `dropped`. Jobs of another game folder
// wait for it; those whose folder has gone (its drive is there, the folder
// is not) are dropped and added to `gone`, when given. Empty when nothing is
// left to run. The jobs returned stay in the file until Finish.
std::vector<Job> NextRunnable(std::string_view game, std::vector<Job>& dropped, std::vector<Job>* gone = nullptr);

// Drops a job that has run (done, or failed and told why) from the file. A
// job cancelled meanwhile is gone already.
bool Finish(const Job& job);

// What an operation came to, as the runner needs to know it.
enum class Outcome {
  kDone,           // did all it says
  kBlockedByGame,  // a file it needs is held open by the game: nothing changed, try again later
  kFailed,         // failed for another reason, and the operation told the player why
};

// The operations the jobs run through, the same code the menu commands run.
// Each is called on the operation worker and shows its own boxes.
struct Operations {
  // "删除皮肤" for one package, with the character tree restored after it.
  std::function<Outcome(packages::PackageUi&, std::string_view package)> remove;
  // "全部删除" for these packages only: one outcome per package, in order;
  // the character tree restored once at the end, one box for what failed.
  std::function<std::vector<Outcome>(packages::PackageUi&, const std::vector<std::string>& packages)> removeAll;
  // "移至DATA" for one package.
  std::function<Outcome(packages::PackageUi&, std::string_view package)> moveToData;
};

struct RunReport {
  std::vector<Job> done;
  std::vector<Job> failed;
  std::vector<Job> dropped;  // package changed or gone meanwhile
  std::vector<Job> gone;     // kept for a game folder that is no longer there
  // The run stopped before the end: the game held a file again or started
  // again, or the job file could not be written. The rest waits.
  bool blocked = false;
};

// Runs the waiting jobs of the game folder `game` in order until none is
// left, one is blocked by the game again, or `gameRunning` (asked before each
// job; may be empty) says the game has started again. Refreshes the list and
// says in the status panel what was finished and what was dropped; a job
// dropped because its game folder has gone leaves a line in the log too.
RunReport Run(packages::PackageUi& ui, std::string_view game, const Operations& operations,
              const std::function<bool()>& gameRunning = {});

// The status panel's line for a run: what was finished, what was dropped and
// why, what failed; empty when nothing ran.
std::string RunStatus(const RunReport& report);

// For a command that met the game: keeps the jobs (Add), refreshes the list
// so that the rows show kPendingRemoval or kPendingMove, and says once, in
// one box, that the rest is done after the game (DeferredMessage). False
// when the jobs could not be kept; the caller then reports the failure as
// before.
bool Defer(packages::PackageUi& ui, std::string_view game, Kind kind, const std::vector<std::string>& packages);
std::string DeferredMessage(Kind kind, const std::vector<std::string>& packages);
inline constexpr std::string_view kAfterGame = "游戏结束后将自动完成。";

// "取消待办" as the context menu runs it: Cancel, refresh, and a line in the
// status panel (or a box when the file cannot be written).
void CancelCommand(packages::PackageUi& ui, std::string_view game, std::string_view package);
std::string CancelledStatus(std::string_view package);
inline constexpr std::string_view kCancelFailed = "取消待办失败！无法写入Config文件夹中的待办.txt。";

}  // namespace pending_jobs
