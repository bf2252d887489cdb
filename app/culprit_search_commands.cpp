/*
 * Leads the player through a search by dialogs while the operation worker does the steps. A
 * command or the end of a game brings up a question, the answer is queued with package_commands,
 * and the worker's report comes back as a posted message to OnReport, which updates the stage and
 * texts and may show the result. Two flags keep this in step: asking_ while a dialog is open, and
 * waiting_ from the queuing of a step until its report. Attach has to come first, since the other
 * methods use the pointers and callbacks it stores.
 */
#include "app/culprit_search_commands.h"

#include <shellapi.h>

#include <memory>
#include <optional>
#include <utility>

#include "app/app_messages.h"
#include "app/button_choice_dialog.h"
#include "base/message_box.h"
#include "base/version.h"
#include "desktop/tray_icon.h"
#include "packages/culprit_search.h"
#include "packages/package_commands.h"
#include "packages/skin_removal.h"

namespace culprit_commands {
namespace {

using Stage = culprit_run::Report::Stage;

// How long the balloon that asks for the next game stays.
constexpr UINT kBalloonMs = 10000;

}  // namespace

std::optional<Answer> AskAfterAGame(HWND owner, std::string_view status) {
  std::string text(culprit_search::kQuestion);
  if (!status.empty()) text += "\r\n（" + std::string(status) + "）";
  std::optional<size_t> pressed = button_choice_dialog::Ask(
      owner, {kTitle, text,
              {std::string(culprit_search::kStillThereWord), std::string(culprit_search::kGoneWord),
               std::string(culprit_search::kStopWord)}});
  if (!pressed) return std::nullopt;
  // The indices follow the order of the words passed above: 0 still there, 1 gone, 2 stop.
  return *pressed == 0 ? Answer::kStillThere : *pressed == 1 ? Answer::kGone : Answer::kStop;
}

Choice AskWhatToDo(HWND owner, std::string_view result) {
  std::optional<size_t> pressed = button_choice_dialog::Ask(
      owner, {kTitle, std::string(result) + "\r\n\r\n" + std::string(kWhatNow),
              {std::string(kPauseWord), std::string(kDeleteWord), std::string(kNeitherWord)}});
  // An empty optional equals neither 0 nor 1, so closing the dialog ends up at kNeither.
  return pressed == 0u ? Choice::kPause : pressed == 1u ? Choice::kDelete : Choice::kNeither;
}

// The ui is kept by address and has to outlive the commands given later. The listener captures the
// window handle alone, not this object.
void CulpritSearch::Attach(HWND window, packages::PackageUi& ui, std::function<void()> statusChanged,
                           std::function<bool()> mayAsk) {
  window_ = window;
  ui_ = &ui;
  statusChanged_ = std::move(statusChanged);
  mayAsk_ = std::move(mayAsk);
  // Posted, never sent: the worker does not wait for this thread. A window
  // gone meanwhile frees the report here.
  package_commands::SetCulpritListener([window](culprit_run::Report report) {
    auto* owned = new culprit_run::Report(std::move(report));
    if (!PostMessageA(window, msg::kCulpritReport, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
  });
}

void CulpritSearch::OnStartupDone() { package_commands::ResumeCulpritSearch(*ui_); }

void CulpritSearch::OnFindCommand() {
  if (waiting_ || asking_) return;
  if (stage_ == Stage::kRunning) {
    AskQuestion();
    return;
  }
  if (stage_ == Stage::kFinished) {
    AskResult();
    return;
  }
  // A modal box goes on dispatching messages, so another command can arrive before it returns;
  // asking_ turns that one away.
  asking_ = true;
  const bool agreed = ui::ShowMessage(kIntro, MB_OKCANCEL | MB_ICONINFORMATION, kTitle) == IDOK;
  asking_ = false;
  if (!agreed) return;
  // Stays set until OnReport clears it, so a second click cannot queue a second start.
  waiting_ = true;
  package_commands::StartCulpritSearch(*ui_);
}

void CulpritSearch::OnStillThereCommand() {
  if (stage_ == Stage::kFinished) {
    AskResult();
  } else {
    AskQuestion();
  }
}

void CulpritSearch::OnGameStateChanged(bool wasRunning, bool running) {
  if (running) {
    gameStartedSinceRound_ = true;
    return;
  }
  // A game already running when the round began has not set gameStartedSinceRound_, so its end
  // asks nothing; the game must both start and end within the round.
  if (!wasRunning || !gameStartedSinceRound_ || stage_ != Stage::kRunning) return;
  if (mayAsk_ && !mayAsk_()) return;
  AskQuestion();
}

void CulpritSearch::AskQuestion() {
  if (asking_ || waiting_ || stage_ != Stage::kRunning) return;
  asking_ = true;
  std::optional<Answer> answer = AskAfterAGame(window_, status_);
  asking_ = false;
  // Closed without an answer: the tray item asks again.
  if (!answer) return;
  waiting_ = true;
  // The answer uses up this game: the next automatic question needs another start.
  gameStartedSinceRound_ = false;
  if (*answer == Answer::kStop) {
    package_commands::EndCulpritSearch(*ui_);
  } else {
    package_commands::AnswerCulpritSearch(*ui_, *answer == Answer::kStillThere);
  }
}

void CulpritSearch::AskResult() {
  if (asking_ || waiting_ || stage_ != Stage::kFinished) return;
  asking_ = true;
  culprit_run::Action action = culprit_run::Action::kNone;
  std::vector<std::string> remove;
  if (culprits_.empty()) {
    // Nothing to do about: the result is said, and everything put back.
    ui::ShowMessage(culprit_run::EndedWithoutCulpritMessage(result_), MB_ICONINFORMATION);
  } else {
    // Leaves with kPause, with names to remove, or with neither. With three culprits and yes to
    // two of them, remove holds two names and action stays kNone.
    for (;;) {
      const Choice choice = AskWhatToDo(window_, result_);
      if (choice == Choice::kPause) {
        action = culprit_run::Action::kPause;
        break;
      }
      if (choice == Choice::kNeither) break;
      // The normal delete, with its question for each package (named when
      // there are several).
      for (const std::string& name : culprits_) {
        std::string question(skin_removal::kQuestion);
        if (culprits_.size() > 1) question += "\r\n\r\n" + name;
        if (ui::ShowMessage(question, MB_YESNO | MB_ICONQUESTION) == IDYES) remove.push_back(name);
      }
      if (!remove.empty()) break;
      // No to every one: the choice is asked again.
    }
  }
  asking_ = false;
  waiting_ = true;
  // Queued on each way out, even with kNone and nothing to remove, because the worker still has to
  // finish the search.
  package_commands::CulpritAction(*ui_, action, std::move(remove));
}

void CulpritSearch::OnReport(culprit_run::Report* report) {
  std::unique_ptr<culprit_run::Report> owned(report);
  // Has to be cleared before AskResult below, which returns at once while a step is awaited.
  waiting_ = false;
  stage_ = owned->stage;
  switch (owned->stage) {
    case Stage::kNone:
      status_.clear();
      result_.clear();
      culprits_.clear();
      gameStartedSinceRound_ = false;
      break;
    case Stage::kRunning:
      // An empty status: the state could not be read this time; what is
      // shown stays.
      if (!owned->status.empty()) status_ = owned->status;
      if (owned->newRound) gameStartedSinceRound_ = false;
      break;
    case Stage::kFinished:
      status_.clear();
      result_ = owned->result;
      culprits_ = owned->culprits;
      break;
  }
  // Called only after the stage and texts are updated, as the callback shows what Status()
  // returns.
  if (statusChanged_) statusChanged_();
  if (owned->stage == Stage::kRunning && !owned->tell.empty()) {
    tray_icon::ShowBalloon(product::kName, owned->tell, NIIF_INFO, kBalloonMs);
  }
  // When no question may come up now, the result stays stored, and either menu command can show it
  // later.
  if (owned->stage == Stage::kFinished && (!mayAsk_ || mayAsk_())) AskResult();
}

bool CulpritSearch::RefuseSets() const {
  if (!Running()) return false;
  ui::ShowMessage(culprit_run::kSetsRefused, MB_ICONINFORMATION);
  return true;
}

}  // namespace culprit_commands
