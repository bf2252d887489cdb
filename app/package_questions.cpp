/*
 * Puts questions raised by the package commands to the player and hands the answers back through a
 * further command. AskAboutConflicts gathers the packages to pause, then calls the command that
 * fits the question's origin, even when every answer was No. AskAboutGameChanges passes on a
 * single yes or no.
 */
#include "app/package_questions.h"

#include <algorithm>
#include <utility>

#include "base/message_box.h"
#include "packages/batch_import.h"
#include "packages/drop_text.h"
#include "packages/mount_switch.h"
#include "packages/package_commands.h"
#include "packages/package_import.h"

namespace package_questions {

void AskAboutConflicts(packages::PackageUi& ui, packages::ConflictQuestion question) {
  using Origin = packages::ConflictQuestion::Origin;
  package_import::ConflictAnswers answers;
  // One Yes covers the whole of mountedSameHero; otherwise answers.pause stays empty.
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
      // A package can be first in several pairs: with Yes to both (A, B) and (A, C), A is listed
      // once.
      if (ui::ShowMessage(package_import::ConflictQuestionText(pair), MB_YESNO | MB_ICONQUESTION) == IDYES &&
          std::find(answers.pause.begin(), answers.pause.end(), pair.first) == answers.pause.end()) {
        answers.pause.push_back(pair.first);
      }
    }
  } else {
    // Without pairs only the mounted packages' names are known, so each is asked about by itself.
    for (const std::string& mounted : question.mountedSameHero) {
      if (ui::ShowMessage(package_import::ConflictQuestionText(mounted), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        answers.pause.push_back(mounted);
      }
    }
  }
  package_commands::DropAgain(ui, std::move(question.droppedText), std::move(answers));
}

void AskAboutGameChanges(packages::PackageUi& ui, packages::GameChangeQuestion question) {
  const bool yes = ui::ShowMessage(question.text, MB_YESNO | MB_ICONQUESTION) == IDYES;
  // No is passed on as well, so the command hears of either answer.
  package_commands::AnswerGameChanges(ui, std::move(question), yes);
}

}  // namespace package_questions
