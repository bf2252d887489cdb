// The questions about package operations that the window asks on its own
// thread, whose answers go back to the operation queue: the conflicts a
// drop, a resume or a set would make, and the mounts the game took away.
// A worker never asks itself: it posts the question and goes on.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "packages/package_ui.h"

namespace package_questions {

// Asks about the conflicts of `question` (one question for a batch, a
// resume or a set; one per package it fights with for a single drop), then
// queues the same operation again with the answers.
void AskAboutConflicts(packages::PackageUi& ui, packages::ConflictQuestion question);

// Mounts the game took away when it rewrote the list (lost_mounts.h).
class LostMounts {
 public:
  // Asks once about those not being asked or carried out already: Yes puts
  // them back, No lets them go. Once the answer has been carried out the
  // window gets msg::kLostMountsHandled, and the names may be asked about
  // again (the game's next update can take them away once more).
  void Ask(HWND window, packages::PackageUi& ui);
  void Handled(const std::vector<std::string>& names);

 private:
  std::vector<std::string> asked_;
};

}  // namespace package_questions
