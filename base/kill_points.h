// The steps of the program's journalled file operations (a champion's
// folder moved aside and kept, a merge into the game data, a job kept for
// after the game): after each of them a kill must leave the disk in a
// state that the next start can finish or undo. Each such step says so
// here. Nothing listens in the program itself; the kill tests install an
// observer that ends the process at a chosen step, so that every step
// boundary is tried, not only the moments a random kill happens to hit.
#pragma once

#include <string_view>

namespace kill_points {

// Called at each step; `step` names it for a test's failure message.
void Reached(std::string_view step);

// Installs the observer (nullptr: none). Set before any operation runs.
using Observer = void (*)(std::string_view step);
void SetObserver(Observer observer);

}  // namespace kill_points
