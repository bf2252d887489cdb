// The questions about package operations that the window asks on its own
// thread, whose answers go back to the operation queue: the conflicts a
// drop, a resume or a set would make, and what the game changed (mounts it
// took away, files an update changed).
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

// What the game changed of what the program set up (game_changes.h): the
// mounts its update or repair took away and the mounted packages whose
// files it changed, in one question; the answer goes back to the queue.
void AskAboutGameChanges(packages::PackageUi& ui, packages::GameChangeQuestion question);

}  // namespace package_questions
