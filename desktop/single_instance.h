// Only one copy of the program runs per logon session.
#pragma once

namespace single_instance {

// Creates the program's named event. When a running copy already holds it,
// tells the user and ends this process with exit code 0; returns only in the
// first copy. Creating and testing are one step, so two copies started at
// the same instant cannot both pass.
void Enforce();

}  // namespace single_instance
