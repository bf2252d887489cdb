// The program entry: start sequence and message loop of the interface thread.
#pragma once

#include <string>

namespace program_start {

// The folder of the running executable, without a trailing backslash.
std::string ExecutableFolder();

}  // namespace program_start
