// The batch file that restarts the program: waits, starts the program again
// from the current directory and deletes itself.
#pragma once

#include <string>
#include <string_view>

namespace restart_script {

inline constexpr std::string_view kFileName = "Restart.bat";

// The script for the program file `exeName` (no folder) and a wait of
// `seconds` echo requests. The script names the program relative to the
// program folder, inside double quotes, where "&", "^", "(" and ")" stand
// for themselves; a '%' is doubled so that the command interpreter does not
// expand it as a variable, and "!" is safe because CommandLine turns delayed
// expansion off.
std::string Build(std::string_view exeName, int seconds);

// The command line that runs the script at `batchPath`:
//   cmd.exe /d /v:off /s /c ""<batchPath>""
// Without /s, cmd strips the outer quotes of a path that holds a space and
// one of & < > ( ) @ ^ | ("C:\Program Files (x86)\...") and the script never
// runs. /d skips the user's AutoRun commands, /v:off keeps "!" literal.
std::string CommandLine(std::string_view batchPath);

}  // namespace restart_script
