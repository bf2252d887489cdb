// 工具 → 找出问题皮肤… as the window runs it: the explanation before it
// starts, the question after each game ("问题还在吗？", asked when the
// watcher sees the game end or from the tray's kCulpritItem), the result
// with what to do about the package, the round in the status panel and the
// tray tip, and the 方案 commands held back while it runs. The steps that
// touch files run on the operation worker (culprit_search_run.h), which
// reports each back by msg::kCulpritReport. Owned by the main window; the
// interface thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/culprit_search_run.h"
#include "packages/package_ui.h"

namespace culprit_commands {

inline constexpr char kTitle[] = "找出问题皮肤";
// Asked before a search starts, with OK and Cancel.
inline constexpr std::string_view kIntro =
    "程序会把现在挂载的皮肤包分成几组轮流挂载，每一轮请你启动游戏，游戏结束后回答问题是否还在，直到找出引起问题的"
    "皮肤包。\r\n\r\n开始前现在的挂载会保存为方案“排查前”（已有同名方案时加上编号），排查结束或中途结束排查时都会照它恢复。";
// Below the names of the culprits.
inline constexpr std::string_view kWhatNow = "其余皮肤包会恢复排查前的挂载。要怎样处理它？";
// The buttons of the result.
inline constexpr std::string_view kPauseWord = "暂停它";
inline constexpr std::string_view kDeleteWord = "删除它";
inline constexpr std::string_view kNeitherWord = "都不做";

// The question after a game, "问题还在吗？" with the round below it;
// nothing when it was closed without an answer.
enum class Answer { kStillThere, kGone, kStop };
std::optional<Answer> AskAfterAGame(HWND owner, std::string_view status);
// The result naming the culprits, and what to do about them; closing it
// is 都不做.
enum class Choice { kPause, kDelete, kNeither };
Choice AskWhatToDo(HWND owner, std::string_view result);

class CulpritSearch {
 public:
  // The main window and the operations' view of it; `statusChanged`
  // shows Status() again in the status panel and the tray tip; `mayAsk`
  // says whether a question may come up now (not while the program ends).
  // Makes the operation worker report each step to the window.
  void Attach(HWND window, packages::PackageUi& ui, std::function<void()> statusChanged,
              std::function<bool()> mayAsk);

  // The start's local steps are done: a search of this game folder goes on.
  void OnStartupDone();
  // 工具 "找出问题皮肤…": explains and starts; while one runs, asks as the
  // tray item does.
  void OnFindCommand();
  // 托盘菜单 "排查：问题还在吗？".
  void OnStillThereCommand();
  // The watcher's news: once a game started after the round's set was
  // mounted has ended, the question is asked.
  void OnGameStateChanged(bool wasRunning, bool running);
  // A step's report (msg::kCulpritReport), owned from here on.
  void OnReport(culprit_run::Report* report);

  // Whether a search runs (the tray shows its item).
  bool Running() const { return stage_ != culprit_run::Report::Stage::kNone; }
  // The round while a search runs ("排查中：第 k 轮，最多还需 m 轮"); empty
  // otherwise.
  const std::string& Status() const { return status_; }
  // For 方案's commands: while a search runs, says so and returns true.
  bool RefuseSets() const;

 private:
  void AskQuestion();
  void AskResult();

  HWND window_ = nullptr;
  packages::PackageUi* ui_ = nullptr;
  std::function<void()> statusChanged_;
  std::function<bool()> mayAsk_;
  culprit_run::Report::Stage stage_ = culprit_run::Report::Stage::kNone;
  std::string status_;
  std::string result_;
  std::vector<std::string> culprits_;
  // A game has started since the set being tried was mounted: its end is
  // the one the question is about.
  bool gameStartedSinceRound_ = false;
  // A question or the result is on screen, or a step was queued and its
  // report has not come: nothing else is asked meanwhile, so that no
  // answer is given twice for one game.
  bool asking_ = false;
  bool waiting_ = false;
};

}  // namespace culprit_commands
