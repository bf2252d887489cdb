#include "packages/package_commands.h"

#include <windows.h>

#include <atomic>
#include <optional>

#include "base/diagnostic_log.h"
#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/mount_list.h"
#include "base/game_paths.h"
#include "base/program_paths.h"
#include "packages/champion_backup.h"
#include "packages/character_snapshot.h"
#include "packages/content_conflicts.h"
#include "packages/culprit_search_run.h"
#include "packages/contents_cache.h"
#include "packages/hero_discovery.h"
#include "packages/mount_check_fixes.h"
#include "packages/drop_text.h"
#include "packages/game_changes.h"
#include "packages/game_files_watch.h"
#include "packages/mount_switch.h"
#include "packages/lost_mounts.h"
#include "packages/mount_sets.h"
#include "packages/move_to_data.h"
#include "packages/operation_queue.h"
#include "packages/pending_jobs.h"
#include "packages/skin_switch.h"
#include "packages/package_import.h"
#include "packages/scratch_folder.h"
#include "packages/skin_removal.h"

namespace package_commands {
namespace {

// Copies into the Skins folder that a killed import left under their
// temporary names.
void RemoveHalfCopies(const std::string& game) {
  std::string skins = game_paths::SkinsFolder(game);
  for (const std::string& name : files::FileNames(skins + "\\*" + std::string(package_import::kCopySuffix))) {
    std::string path = skins + "\\" + name;
    files::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
    files::Delete(path);
  }
}

// Finishes or undoes what a killed run left journalled: a "移至DATA", a
// champion's folder moved aside. A sentence per operation for the player.
std::vector<std::string> FinishJournals() {
  std::vector<std::string> told;
  if (std::optional<std::string> moved = move_to_data::Recover()) told.push_back(std::move(*moved));
  for (std::string& sentence : champion_backup::Recover()) told.push_back(std::move(sentence));
  game_files_watch::FoldInOwnChanges();
  return told;
}

// Set once the start's chores have looked at the game: before that, a
// refresh does not ask about mounts the game took away, so that an update
// found at start is asked about together with them.
std::atomic<bool> g_startLooked{false};

// One question about what the game changed, when there is anything to ask.
void AskAboutGameChanges(packages::PackageUi& ui, const std::string& game) {
  if (std::optional<packages::GameChangeQuestion> question = game_changes::NextQuestion(game)) {
    ui.AskAboutGameChanges(std::move(*question));
  }
}

std::string JoinedSentences(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& sentence : sentences) text += (text.empty() ? "" : "\r\n") + sentence;
  return text;
}

// Queues `job`; a result left in the status panel by the operation before
// (移至DATA's) makes way for the notice when the next one starts.
std::function<void()> g_afterOperation;

// The names a drop's packages will have, for its log line.
std::string DroppedNames(std::string_view droppedText) {
  std::string names;
  for (const std::string& item : drop_text::Items(droppedText)) {
    names += (names.empty() ? "" : "、") + package_import::PackageName(item);
  }
  return names;
}

// What an operation came to, as its log line says it: the window's boxes
// pass through, and the first error box names the failure.
class LoggedUi final : public packages::PackageUi {
 public:
  explicit LoggedUi(packages::PackageUi& window) : window_(window) {}
  std::string Outcome() const { return outcome_.empty() ? "完成" : outcome_; }

  int Show(std::string_view text, unsigned flags) override {
    int answer = window_.Show(text, flags);
    if (outcome_.empty()) {
      std::string_view first = text.substr(0, text.find("\r\n"));
      if ((flags & 0xF0) == packages::kErrorBox) {
        outcome_ = "失败：" + std::string(first);
      } else if ((flags & 0xF) == MB_YESNO) {
        outcome_ = "问：" + std::string(first) + (answer == packages::kYes ? " 答：是" : " 答：否");
      } else if (text.find(pending_jobs::kAfterGame) != std::string_view::npos) {
        outcome_ = "留待游戏结束后完成";
      }
    }
    return answer;
  }
  void RefreshList() override { window_.RefreshList(); }
  void ShowStatus(std::string_view text) override { window_.ShowStatus(text); }
  void ClearStatus() override { window_.ClearStatus(); }
  void AskAboutConflicts(packages::ConflictQuestion question) override {
    if (outcome_.empty()) outcome_ = "先问冲突";
    window_.AskAboutConflicts(std::move(question));
  }
  void AskAboutGameChanges(packages::GameChangeQuestion question) override {
    window_.AskAboutGameChanges(std::move(question));
  }
  void SetsChanged() override { window_.SetsChanged(); }
  bool GameRunning() override { return window_.GameRunning(); }

 private:
  packages::PackageUi& window_;
  std::string outcome_;
};

// Runs `job` on the worker under `label` ("删除皮肤 a.zip": the operation, a
// space, its package) and writes one line to the diagnostics log.
void RunLogged(packages::PackageUi& ui, const std::string& label, const std::function<void(packages::PackageUi&)>& job) {
  ui.ClearStatus();
  diagnostic_log::TakeNotedError();
  LoggedUi logged(ui);
  job(logged);
  size_t space = label.find(' ');
  diagnostic_log::Write(label.substr(0, space), space == std::string::npos ? "" : label.substr(space + 1),
                        logged.Outcome(), diagnostic_log::TakeNotedError());
  // What the operation changed in the game's data is its own doing, not
  // an update's.
  game_files_watch::FoldInOwnChanges();
  if (g_afterOperation) g_afterOperation();
}

// Queues `job` under `label`, logged as RunLogged says.
void Queue(packages::PackageUi& ui, std::string label, std::function<void(packages::PackageUi&)> job) {
  operation_queue::Post(label, [&ui, label, job = std::move(job)] { RunLogged(ui, label, job); });
}

// The operations the jobs kept for after the game run through: the menu
// commands' own.
pending_jobs::Operations JobOperations() {
  pending_jobs::Operations operations;
  operations.remove = [](packages::PackageUi& ui, std::string_view package) { return skin_removal::RemoveOne(ui, package); };
  operations.removeAll = [](packages::PackageUi& ui, const std::vector<std::string>& packages) {
    return skin_removal::RemoveAll(ui, packages);
  };
  operations.moveToData = [](packages::PackageUi& ui, std::string_view package) { return move_to_data::Run(ui, package); };
  return operations;
}

// What the game blocked is kept for after it; when even that fails, the
// player hears why the command did not finish, as before.
void KeepForAfterTheGame(packages::PackageUi& ui, pending_jobs::Kind kind, const std::vector<std::string>& packages,
                         const std::function<void()>& otherwise) {
  if (packages.empty()) return;
  if (!pending_jobs::Defer(ui, paths::GameFolder(), kind, packages)) otherwise();
}

// "删除皮肤" once the player has said Yes: what the game blocks is kept for
// after it.
void DeleteNow(packages::PackageUi& ui, const std::string& name) {
  if (skin_removal::RemoveOne(ui, name) != pending_jobs::Outcome::kBlockedByGame) return;
  KeepForAfterTheGame(ui, pending_jobs::Kind::kRemove, {name},
                      [&] { ui.Show(skin_removal::InUseMessage(name), packages::kErrorBox); });
}

std::function<void(culprit_run::Report)> g_culpritListener;

void Tell(culprit_run::Report report) {
  if (g_culpritListener) g_culpritListener(std::move(report));
}

}  // namespace

using packages::PackageUi;

std::string NameNotInCodePageMessage(const std::vector<std::string>& names) {
  std::string text = "以下文件的名字含有本程序无法处理的字符（如表情符号，显示为“?”），请重命名后再拖入：\r\n";
  for (const std::string& name : names) text += "\r\n" + name;
  return text;
}

void Drop(PackageUi& ui, drop_target::DroppedFiles dropped) {
  std::string label = "导入皮肤包 " + DroppedNames(dropped.text);
  Queue(ui, label, [dropped = std::move(dropped)](PackageUi& ui) {
    if (!dropped.namesNotInCodePage.empty()) {
      ui.Show(NameNotInCodePageMessage(dropped.namesNotInCodePage), packages::kErrorBox);
      return;
    }
    package_import::HandleDrop(ui, dropped.text);
  });
}

void DropAgain(PackageUi& ui, std::string droppedText, package_import::ConflictAnswers answers) {
  std::string label = "导入皮肤包 " + DroppedNames(droppedText);
  Queue(ui, label, [text = std::move(droppedText), answers = std::move(answers)](PackageUi& ui) {
    package_import::HandleDrop(ui, text, &answers);
  });
}

// The sets would undo what a search of the culprit mounted, and saving
// one would keep a half set: while a search runs they say so instead.
void SaveSet(PackageUi& ui, std::string name) {
  Queue(ui, "保存方案 " + name, [name = name](PackageUi& ui) {
    if (!culprit_run::RefuseSets(ui)) mount_sets::Save(ui, name);
  });
}

void RemoveSet(PackageUi& ui, std::string name) {
  Queue(ui, "删除方案 " + name, [name = name](PackageUi& ui) {
    if (!culprit_run::RefuseSets(ui)) mount_sets::Remove(ui, name);
  });
}

void ApplySet(PackageUi& ui, std::string name) {
  Queue(ui, "切换方案 " + name, [name = name](PackageUi& ui) {
    if (!culprit_run::RefuseSets(ui)) mount_sets::Apply(ui, name);
  });
}

void SetCulpritListener(std::function<void(culprit_run::Report)> listener) { g_culpritListener = std::move(listener); }

void StartCulpritSearch(PackageUi& ui) {
  Queue(ui, "找出问题皮肤", [](PackageUi& ui) { Tell(culprit_run::Start(ui)); });
}

void AnswerCulpritSearch(PackageUi& ui, bool problemStillThere) {
  Queue(ui, std::string("排查回答：") + (problemStillThere ? "还在" : "没了"),
        [problemStillThere](PackageUi& ui) { Tell(culprit_run::Answer(ui, problemStillThere)); });
}

void EndCulpritSearch(PackageUi& ui) {
  Queue(ui, "结束排查", [](PackageUi& ui) { Tell(culprit_run::End(ui, culprit_run::Action::kNone)); });
}

void CulpritAction(PackageUi& ui, culprit_run::Action action, std::vector<std::string> remove) {
  // The log line names the packages deleted.
  std::string label = action == culprit_run::Action::kPause ? "排查结果：暂停它"
                      : remove.empty()                      ? "排查结果：都不做"
                                                            : "排查结果：删除它 ";
  for (size_t i = 0; i < remove.size(); ++i) label += (i > 0 ? "、" : "") + remove[i];
  Queue(ui, label, [action, remove = std::move(remove)](PackageUi& ui) {
    culprit_run::Report report = culprit_run::End(ui, action);
    const bool ended = report.stage == culprit_run::Report::Stage::kNone;
    Tell(std::move(report));
    // Deleted only once everything else is back: a delete the game blocks
    // waits for it with the rest mounted as before.
    if (!ended) return;
    for (const std::string& name : remove) DeleteNow(ui, name);
  });
}

void ResumeCulpritSearch(PackageUi& ui) {
  // Every start asks; only one that finds a search leaves a line in the log.
  operation_queue::Post("继续排查", [&ui] {
    if (files::Attributes(culprit_run::File()) == INVALID_FILE_ATTRIBUTES) {
      Tell({});
      return;
    }
    RunLogged(ui, "继续排查", [](PackageUi& ui) { Tell(culprit_run::Resume(ui)); });
  });
}

void AnswerGameChanges(PackageUi& ui, packages::GameChangeQuestion question, bool yes) {
  Queue(ui, yes ? "游戏改动后重新挂载" : "更新挂载记录", [question = std::move(question), yes](PackageUi& ui) {
    game_changes::Answer(ui, paths::GameFolder(), question, yes);
  });
}

void LookForGameChanges(PackageUi& ui) {
  Queue(ui, "检查游戏改动", [](PackageUi& ui) {
    const std::string game = paths::GameFolder();
    if (game.empty()) return;
    if (game_changes::Look(game)) ui.RefreshList();
    AskAboutGameChanges(ui, game);
  });
}

void Pause(PackageUi& ui, std::string fileName) {
  Queue(ui, "暂停挂载 " + fileName, [name = fileName](PackageUi& ui) { mount_switch::Pause(ui, name); });
}

void Resume(PackageUi& ui, std::string fileName) {
  Queue(ui, "恢复挂载 " + fileName, [name = fileName](PackageUi& ui) { mount_switch::Resume(ui, name); });
}

void ResumeAgain(PackageUi& ui, std::string fileName, package_import::ConflictAnswers answers) {
  Queue(ui, "恢复挂载 " + fileName, [name = fileName, answers = std::move(answers)](PackageUi& ui) {
    mount_switch::Resume(ui, name, &answers);
  });
}

void ApplySetAgain(PackageUi& ui, std::string name, package_import::ConflictAnswers answers) {
  Queue(ui, "切换方案 " + name, [name = name, answers = std::move(answers)](PackageUi& ui) {
    if (!culprit_run::RefuseSets(ui)) mount_sets::Apply(ui, name, &answers);
  });
}

void Repair(PackageUi& ui) {
  Queue(ui, "修复挂载无效", [](PackageUi& ui) { mount_switch::Repair(ui); });
}

void UndoRepair(PackageUi& ui) {
  Queue(ui, "撤销修复", [](PackageUi& ui) { mount_switch::UndoRepair(ui); });
}

void Delete(PackageUi& ui, std::string fileName) {
  Queue(ui, "删除皮肤 " + fileName, [name = fileName](PackageUi& ui) { DeleteNow(ui, name); });
}

void DeleteAll(PackageUi& ui) {
  Queue(ui, "全部删除", [](PackageUi& ui) {
    const std::vector<std::string> packages = game_paths::ListedPackages(paths::GameFolder());
    std::vector<pending_jobs::Outcome> outcomes = skin_removal::RemoveAll(ui, packages);
    std::vector<std::string> blocked;
    for (size_t i = 0; i < outcomes.size(); ++i) {
      if (outcomes[i] == pending_jobs::Outcome::kBlockedByGame) blocked.push_back(packages[i]);
    }
    KeepForAfterTheGame(ui, pending_jobs::Kind::kRemoveAll, blocked,
                        [&] { ui.Show(skin_removal::NotAllRemovedMessage(blocked), packages::kErrorBox); });
  });
}

void MoveToData(PackageUi& ui, std::string fileName) {
  Queue(ui, "移至DATA " + fileName, [name = fileName](PackageUi& ui) {
    if (move_to_data::Run(ui, name) != pending_jobs::Outcome::kBlockedByGame) return;
    KeepForAfterTheGame(ui, pending_jobs::Kind::kMoveToData, {name},
                        [&] { ui.Show(move_to_data::kFailed, packages::kErrorBox); });
  });
}

void CancelPending(PackageUi& ui, std::string fileName) {
  Queue(ui, "取消待办 " + fileName, [name = fileName](PackageUi& ui) {
    if (!name.empty()) pending_jobs::CancelCommand(ui, paths::GameFolder(), name);
  });
}

void RunPendingJobs(PackageUi& ui) {
  Queue(ui, "完成待办", [](PackageUi& ui) {
    // Roll-backs a held file kept from finishing come first: a job may need
    // the same files.
    if (move_to_data::Unfinished() || champion_backup::AnyUnfinished()) {
      std::vector<std::string> told = FinishJournals();
      if (!told.empty()) {
        ui.RefreshList();
        ui.Show(JoinedSentences(told), packages::kInfoBox);
      }
    }
    const std::string game = paths::GameFolder();
    if (game.empty()) return;
    // What the game changed while it ran (an update that ran with it).
    if (game_changes::Look(game)) ui.RefreshList();
    AskAboutGameChanges(ui, game);
    if (pending_jobs::List().empty()) return;
    pending_jobs::Run(ui, game, JobOperations(), [&ui] { return ui.GameRunning(); });
  });
}

void SwitchSkin(PackageUi& ui, std::string fileName) {
  Queue(ui, "切换皮肤 " + fileName, [name = fileName](PackageUi& ui) {
    skin_switch::Choose(ui, name, ui.GameRunning());
  });
}

void PauseHero(PackageUi& ui, std::string hero) {
  Queue(ui, "全部暂停 " + hero, [hero = hero](PackageUi& ui) {
    skin_switch::ChoosePauseAll(ui, hero, ui.GameRunning());
  });
}

void SetAfterOperation(std::function<void()> afterOperation) { g_afterOperation = std::move(afterOperation); }

void ListHeroBackups(PackageUi& ui, std::function<void(std::vector<champion_backup::Backup>)> deliver) {
  Queue(ui, "列出英雄数据备份", [deliver = std::move(deliver)](PackageUi& ui) { deliver(champion_backup::List()); });
}

void RestoreHeroData(PackageUi& ui, champion_backup::Backup backup) {
  Queue(ui, "恢复英雄数据 " + backup.hero, [backup = backup](PackageUi& ui) {
    champion_backup::RestoreResult result = champion_backup::Restore(paths::GameFolder(), backup);
    ui.RefreshList();
    if (result == champion_backup::RestoreResult::kRestored) {
      ui.Show(champion_backup::RestoredMessage(backup), packages::kInfoBox);
    } else {
      ui.Show(champion_backup::RestoreFailedMessage(result), packages::kErrorBox);
    }
  });
}

namespace {

constexpr unsigned kDiscoveryBudgetMs = 1000;

}  // namespace

void AfterRefresh(PackageUi& ui) {
  // One waiting run serves every refresh before it starts: it reads the
  // folder as it is then.
  static std::atomic<bool> waiting{false};
  if (waiting.exchange(true)) return;
  operation_queue::Post("查找英雄和冲突", [&ui] {
    waiting = false;
    const std::string game = paths::GameFolder();
    if (game.empty()) return;
    // A second at a time: the refresh this asks for brings the next turn,
    // behind whatever the player asked for meanwhile.
    const std::vector<std::string> listed = game_paths::ListedPackages(game);
    std::vector<std::string> paths;
    for (const std::string& name : listed) paths.push_back(game_paths::SkinPath(game, name));
    contents_cache::Shared().KeepOnly(paths);
    bool finished = true;
    size_t heroes = hero_discovery::FindMissing(game, listed, kDiscoveryBudgetMs, &finished);
    bool marks = content_conflicts::Update(game);
    if (heroes > 0 || marks || !finished) ui.RefreshList();
    // A list the game rewrote meanwhile (an update or repair while the
    // program runs): asked about here once the start has had its look.
    if (g_startLooked) game_changes::AskAfterRefresh(ui, game);
  });
}

void RemoveMissingLine(PackageUi& ui, std::string name) {
  Queue(ui, "删除挂载行 " + name, [name = name](PackageUi& ui) { mount_check_fixes::RemoveMissingLine(ui, name); });
}

void MergeDuplicateLines(PackageUi& ui, std::string name) {
  Queue(ui, "合并挂载行 " + name, [name = name](PackageUi& ui) { mount_check_fixes::MergeDuplicateLines(ui, name); });
}

void Startup(PackageUi& ui) {
  operation_queue::Post("启动", [&ui] {
    // What a killed run left half done is finished or undone before
    // anything else can touch the game, and the player hears of it once.
    std::vector<std::string> told = FinishJournals();
    scratch_folder::Reset();
    const std::string game = paths::GameFolder();
    if (!game.empty()) {
      RemoveHalfCopies(game);
      character_snapshot::RestoreIfPending(game);
      game_files_watch::FoldInOwnChanges();
      character_snapshot::TakeIfMissing(game);
      game_changes::Look(game);
      mount_list::SetRecordFile(lost_mounts::RecordFile());
      mount_list::RecordIfMissing(game);
    }
    for (const std::string& sentence : told) diagnostic_log::Write("启动", "", sentence);
    if (!told.empty()) {
      ui.RefreshList();
      ui.Show(JoinedSentences(told), packages::kInfoBox);
    }
    // What the game changed since the last run, in one question.
    if (!game.empty()) {
      ui.RefreshList();
      AskAboutGameChanges(ui, game);
    }
    g_startLooked = true;
  });
}

void Shutdown() {
  operation_queue::RunLastIfIdle([] { scratch_folder::Reset(); });
}

}  // namespace package_commands
