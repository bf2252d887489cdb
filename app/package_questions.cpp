#include "app/package_questions.h"

#include <algorithm>
#include <utility>

#include "app/app_messages.h"
#include "base/message_box.h"
#include "base/program_paths.h"
#include "packages/batch_import.h"
#include "packages/drop_text.h"
#include "packages/lost_mounts.h"
#include "packages/mount_switch.h"
#include "packages/package_commands.h"
#include "packages/package_import.h"

namespace package_questions {

void AskAboutConflicts(packages::PackageUi& ui, packages::ConflictQuestion question) {
  using Origin = packages::ConflictQuestion::Origin;
  package_import::ConflictAnswers answers;
  auto askOnce = [&](const std::string& text) {
    if (ui::ShowMessage(text, MB_YESNO | MB_ICONQUESTION) == IDYES) answers.pause = question.mountedSameHero;
  };
  switch (question.origin) {
    case Origin::kResume:
      askOnce(mount_switch::ResumeConflictText(question.pairs));
      package_commands::ResumeAgain(ui, std::move(question.subject), std::move(answers));
      return;
    case Origin::kApplySet:
      askOnce(mount_switch::ResumeConflictText(question.pairs));
      package_commands::ApplySetAgain(ui, std::move(question.subject), std::move(answers));
      return;
    case Origin::kDrop:
      break;
  }
  if (drop_text::HoldsSeveralFiles(question.droppedText)) {
    // A batch: one question for every pair.
    askOnce(batch_import::ConflictQuestionText(question.pairs));
  } else if (!question.pairs.empty()) {
    // One package: a question per package it fights with, mounted one first.
    for (const packages::ConflictPair& pair : question.pairs) {
      if (ui::ShowMessage(package_import::ConflictQuestionText(pair), MB_YESNO | MB_ICONQUESTION) == IDYES &&
          std::find(answers.pause.begin(), answers.pause.end(), pair.first) == answers.pause.end()) {
        answers.pause.push_back(pair.first);
      }
    }
  } else {
    for (const std::string& mounted : question.mountedSameHero) {
      if (ui::ShowMessage(package_import::ConflictQuestionText(mounted), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        answers.pause.push_back(mounted);
      }
    }
  }
  package_commands::DropAgain(ui, std::move(question.droppedText), std::move(answers));
}

void LostMounts::Ask(HWND window, packages::PackageUi& ui) {
  std::vector<std::string> lost;
  for (std::string& package : lost_mounts::Find(paths::GameFolder())) {
    if (std::find(asked_.begin(), asked_.end(), package) == asked_.end()) lost.push_back(std::move(package));
  }
  if (lost.empty()) return;
  asked_.insert(asked_.end(), lost.begin(), lost.end());
  auto done = [window, names = lost] {
    auto* owned = new std::vector<std::string>(names);
    if (!PostMessageA(window, msg::kLostMountsHandled, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
  };
  if (ui::ShowMessage(lost_mounts::Question(lost), MB_YESNO | MB_ICONQUESTION) == IDYES) {
    package_commands::Remount(ui, std::move(lost), done);
  } else {
    package_commands::ForgetLostMounts(ui, std::move(lost), done);
  }
}

void LostMounts::Handled(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    auto at = std::find(asked_.begin(), asked_.end(), name);
    if (at != asked_.end()) asked_.erase(at);
  }
}

}  // namespace package_questions
