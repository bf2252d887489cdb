// The main window's way into the package operations. Each call queues its
// operation on the operation worker (operation_queue.h) and returns at once;
// operations run one at a time, in the order they were asked for. Inputs are
// taken when the command is given: a file name and state word are the
// selected row's cells then (empty when no row is selected).
//
// `ui` must outlive every queued operation (it is the main window's).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "packages/champion_backup.h"
#include "packages/culprit_search_run.h"
#include "packages/drop_target.h"
#include "packages/package_import.h"
#include "packages/package_ui.h"

namespace package_commands {

// Files dropped on the main window. A drop holding a name that code page 936
// cannot hold is refused with a box that names it (kNameNotInCodePage);
// nothing of that drop is imported.
void Drop(packages::PackageUi& ui, drop_target::DroppedFiles dropped);

// The same drop again, with the player's answers about its conflicts
// (PackageUi::AskAboutConflicts).
void DropAgain(packages::PackageUi& ui, std::string droppedText, package_import::ConflictAnswers answers);

// 方案: saving the packages mounted now as a set, removing a set, mounting one.
void SaveSet(packages::PackageUi& ui, std::string name);
void RemoveSet(packages::PackageUi& ui, std::string name);
void ApplySet(packages::PackageUi& ui, std::string name);

// After the player's answer about what the game changed (mounts it took
// away, files of mounted packages its update changed: game_changes.h).
void AnswerGameChanges(packages::PackageUi& ui, packages::GameChangeQuestion question, bool yes);

// 编辑 "刷新列表皮肤": besides the list, a look at the game's own files (an
// update since the last look is found and asked about at once).
void LookForGameChanges(packages::PackageUi& ui);

// 工具 "找出问题皮肤…" (culprit_search_run.h): its start once the player
// has agreed, each answer to "问题还在吗？", 结束排查, the player's choice
// once the culprits are named, and the search of this game folder going on
// after a start. Each step hands what it came to to the listener (set once
// at start), on the worker. While a search runs, SaveSet, RemoveSet and
// ApplySet say so and do nothing.
void SetCulpritListener(std::function<void(culprit_run::Report)> listener);
void StartCulpritSearch(packages::PackageUi& ui);
void AnswerCulpritSearch(packages::PackageUi& ui, bool problemStillThere);
void EndCulpritSearch(packages::PackageUi& ui);
// 暂停它 (kPause) or 都不做 (kNone); 删除它 is 都不做 followed by the
// normal delete of each package of `remove` (those the player said Yes to
// skin_removal::kQuestion for), in the same operation.
void CulpritAction(packages::PackageUi& ui, culprit_run::Action action, std::vector<std::string> remove = {});
void ResumeCulpritSearch(packages::PackageUi& ui);

// The box for dropped files whose names the program cannot open.
std::string NameNotInCodePageMessage(const std::vector<std::string>& names);

// 右键菜单 "暂停挂载" / "恢复挂载". They decide from the mount list when they
// run, not from the row's state when the command was given.
void Pause(packages::PackageUi& ui, std::string fileName);
void Resume(packages::PackageUi& ui, std::string fileName);
// The same resume or set apply again, with the player's answers about its
// conflicts.
void ResumeAgain(packages::PackageUi& ui, std::string fileName, package_import::ConflictAnswers answers);
void ApplySetAgain(packages::PackageUi& ui, std::string name, package_import::ConflictAnswers answers);

// 工具 "修复挂载无效" and "撤销修复".
void Repair(packages::PackageUi& ui);
void UndoRepair(packages::PackageUi& ui);

// 右键菜单 "删除皮肤" and the Delete key, once the player has answered Yes to
// skin_removal::kQuestion on the interface thread.
void Delete(packages::PackageUi& ui, std::string fileName);

// 右键菜单 "全部删除" and 编辑 "删除全部皮肤".
void DeleteAll(packages::PackageUi& ui);

// 右键菜单 "移至DATA".
void MoveToData(packages::PackageUi& ui, std::string fileName);

// Delete, DeleteAll and MoveToData keep what the running game blocks for
// after it (pending_jobs.h) and say so once. 右键菜单 "取消待办" drops the
// selected package's jobs; RunPendingJobs, once the game has ended,
// finishes what a held file kept a roll-back from finishing, looks at what
// the game changed of its own files (the stock snapshot follows an update),
// and runs the jobs kept.
void CancelPending(packages::PackageUi& ui, std::string fileName);
void RunPendingJobs(packages::PackageUi& ui);

// 菜单 "切换皮肤": mounts the package and pauses its hero's others in one
// write; "全部暂停" pauses every package of the hero.
void SwitchSkin(packages::PackageUi& ui, std::string fileName);
void PauseHero(packages::PackageUi& ui, std::string hero);

// Runs after every operation, on the worker (the window asks then whether
// the game still runs). Set once at start.
void SetAfterOperation(std::function<void()> afterOperation);

// 工具 "恢复英雄数据…": the kept backups are listed on the worker (which owns
// Config's backups) and handed to `deliver` there; the chosen one is put
// back into the game by RestoreHeroData.
void ListHeroBackups(packages::PackageUi& ui, std::function<void(std::vector<champion_backup::Backup>)> deliver);
// Puts the chosen backup back into the game.
void RestoreHeroData(packages::PackageUi& ui, champion_backup::Backup backup);

// From the startup worker, once the Game folder is known, and before any
// other operation: finishes or undoes what a killed run left half done (a
// "移至DATA", a champion folder moved aside) and tells the player once,
// empties the scratch folder, deletes copies into the Skins folder that a
// killed run left half made, takes the snapshot of the game's character
// tree if this game folder has none yet (or refreshes it from what an
// update changed: game_files_watch.h), and starts keeping the record of
// the mount lines the program writes (lost_mounts.h). Queued like every
// operation, so it never overlaps one.
void Startup(packages::PackageUi& ui);

// After every refresh of the skin list: finds the champions of packages
// without one (hero_discovery.h) and works out the conflicts at the files
// the game loads (content_conflicts::Update), on the operation worker; the
// list is refreshed again when either changed. A call while one is waiting
// to run is taken into it.
void AfterRefresh(packages::PackageUi& ui);

// 工具 "检查挂载": its fixes that change the mount list (mount_check_fixes.h);
// its "暂停…" is Pause.
void RemoveMissingLine(packages::PackageUi& ui, std::string name);
void MergeDuplicateLines(packages::PackageUi& ui, std::string name);

// From the main window's destroy handler: empties the scratch folder when no
// operation is running or waiting, and lets no queued operation start
// afterwards. Never waits.
void Shutdown();

}  // namespace package_commands
