// Handing a file or a web address to the shell's "open" (its associated
// program, or the user's browser).
#pragma once

#include <string_view>

namespace shell_open {

// Opens `target` in a normal window. A failure (no such file, no associated
// program) stays silent: the shell shows no dialog of its own either.
void Open(std::string_view target);

}  // namespace shell_open
