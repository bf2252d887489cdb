// The batch file that restarts the program: waits, starts the program again
// from the current directory and deletes itself.
#pragma once

#include <string>
#include <string_view>

namespace restart_script {

inline constexpr std::string_view kFileName = "Restart.bat";

// The script for the program file `exeName` (no folder) and a wait of
// `seconds` echo requests. A '%' in the name is doubled so that the command
// interpreter does not expand it as a variable.
std::string Build(std::string_view exeName, int seconds);

}  // namespace restart_script
