// 工具 → 找出问题皮肤 as it runs in the game folder: the search of
// culprit_search.h, the mount list it changes each round, the mount set
// that keeps what was mounted before it, and its state in Config\排查.txt,
// so that it goes on after a restart of the program or of Windows.
//
// A search starts from the packages mounted now (and in the Skins folder),
// saves them as the mount set "排查前" (a free name: "排查前2", ... when
// that one is taken), then mounts the search's Current() in one write of the
// list. Every write of the list touches the lines of the search's packages
// only: the game's own lines and the packages imported meanwhile stay as
// they are. Each answer mounts the next set the same way; the end puts the
// search's packages back as they were mounted before it (the culprit left
// out when the player chose to pause it). A package deleted meanwhile, or
// paused by hand while the search had it mounted, is taken out of the
// search (culprit_search::Search::Remove) and stays as the player left it;
// when it was mounted for the game being answered about, that answer is
// not taken: the game was played with other packages than the search
// thinks.
//
// The state file, GBK, lines joined by CR LF, written whole through a
// temporary name (atomic_file.h):
//
//   #找出问题皮肤<TAB>1
//   游戏目录<TAB>D:\WeGameApps\英雄联盟
//   方案<TAB>排查前
//   正在写入<TAB>下一轮          (only while a write of the list is under way)
//   #问题皮肤排查<TAB>1          (culprit_search's own text from here on)
//   皮肤包<TAB>a.zip
//   ...
//
// the game folder the search belongs to (a search of another game folder
// is not resumed), the set that holds what was mounted before, and, while
// the list is being written, what that write is: 下一轮 (the search's
// Current()), 结束 (everything put back) or 暂停 (put back, the culprits
// left out). A start that finds that line, because the program was killed
// in between, writes the list again before anything else: the list is
// never taken for what the search mounted while it may be half way there.
//
// Every step runs on the operation worker (package_commands.h), shows its
// own boxes for what failed, and returns what the window shows: the round
// in the status panel, the question it asks after a game, the result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packages/package_ui.h"

namespace culprit_run {

// Config\排查.txt under the program folder.
std::string File();

// What a step came to, for the window.
struct Report {
  enum class Stage {
    kNone,      // no search runs (none was there, it ended, or it could not start)
    kRunning,   // a set is mounted and waits for a game
    kFinished,  // the culprits are named; the player chooses what becomes of them
  };
  Stage stage = Stage::kNone;
  // kRunning: "排查中：第 k 轮，最多还需 m 轮".
  std::string status;
  // kRunning: this step mounted a new set, so only a game started after it
  // tells anything about that set.
  bool newRound = false;
  // kRunning after a new set: what the player does now (kStartTheGame, and
  // when the game runs, that the set counts from its next start).
  std::string tell;
  // kFinished: culprit_search::ResultText, and the packages it names.
  std::string result;
  std::vector<std::string> culprits;
};

// What becomes of the culprits at the end.
enum class Action {
  kNone,   // 都不做, and 结束排查: every package back as before
  kPause,  // 暂停它: every other package back as before, the culprits not mounted
};

// 工具 → 找出问题皮肤…, once the player has agreed.
Report Start(packages::PackageUi& ui);
// "问题还在吗？" answered 还在 (true) or 没了 (false) after a game.
Report Answer(packages::PackageUi& ui, bool problemStillThere);
// 结束排查, or the player's choice once the culprits are named.
Report End(packages::PackageUi& ui, Action action);
// At start: the search of this game folder, if one runs, goes on (what a
// killed program left half written is written again first; packages
// deleted or paused meanwhile are taken out). A search of another game
// folder is left for it; a damaged state file is said and removed.
Report Resume(packages::PackageUi& ui);

// Whether a search of the game folder `game` runs (its state file is
// there, whole or not).
bool Running(std::string_view game);
// For the 方案 commands, which would undo what the search mounted: while a
// search of the current game folder runs they say kSetsRefused and do
// nothing (true); false when none runs.
bool RefuseSets(packages::PackageUi& ui);

// The name of the set that keeps what was mounted before a search: the
// first of "排查前", "排查前2", "排查前3", ... that names none of `taken`
// (mount_sets::SameName).
std::string FreeSetName(const std::vector<std::string>& taken);
inline constexpr std::string_view kSetName = "排查前";

inline constexpr std::string_view kStartTheGame = "请启动游戏，看看问题是否还在。";
inline constexpr std::string_view kTooFew =
    "现在挂载的皮肤包不到两个，无需排查。请先挂载可能引起问题的皮肤包（至少两个），再找出问题皮肤。";
inline constexpr std::string_view kCannotStart =
    "无法开始排查：挂载的皮肤包太多，或有皮肤包的名字本程序无法处理。";
inline constexpr std::string_view kAlreadyRunning = "正在找出问题皮肤，请先结束排查再开始新的排查。";
inline constexpr std::string_view kSetsRefused = "正在找出问题皮肤，请先结束排查再使用方案。";
inline constexpr std::string_view kListUnreadable =
    "找出问题皮肤失败！无法读取游戏的挂载列表ClientZips.txt，请先关闭游戏。";
inline constexpr std::string_view kListFailed =
    "找出问题皮肤失败！无法写入游戏的挂载列表ClientZips.txt，请先关闭游戏。";
inline constexpr std::string_view kStateFailed = "找出问题皮肤失败！无法写入Config文件夹中的排查.txt。";
inline constexpr std::string_view kStateUnreadable = "无法读取Config文件夹中的排查.txt，请稍后再试。";
inline constexpr std::string_view kEnded = "已结束排查，排查前挂载的皮肤包都已恢复。";

// The box once the first set is mounted.
std::string StartedMessage(size_t mounted, size_t packages, std::string_view setName);
// Packages deleted or paused by hand meanwhile; `answerNotTaken`: one was
// mounted for the game just answered about.
std::string TakenOutMessage(const std::vector<std::string>& names, bool answerNotTaken);
// The game's update or repair rewrote the list and took the round's
// packages with it: they are mounted again; `answerNotTaken`: the game just
// answered about ran without them.
std::string LostMessage(bool answerNotTaken);
// The search ended without culprits to name: why, and that everything is back.
std::string EndedWithoutCulpritMessage(std::string_view result);
// The state file cannot be read as a search: said once, and it goes.
std::string DamagedMessage(std::string_view setName);
// The status once the culprits were paused and the rest put back.
std::string PausedStatus(const std::vector<std::string>& culprits);

}  // namespace culprit_run
