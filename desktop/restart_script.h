// The batch file that restarts the program: waits, starts the program again
// from the current directory and deletes itself.
#pragma once

#include <optional>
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
// `arguments`, when given, follow the quoted name on the start line (the
// hand-over below: digits, a colon and a switch, nothing cmd expands).
std::string Build(std::string_view exeName, int seconds, std::string_view arguments = {});

// The hand-over from a restarting copy to the copy it starts: the new copy
// waits for the old one to end before it checks for a running copy, or on a
// loaded machine it could find the old one still there and refuse itself.
// The old copy is named by its process id and its creation time, so that
// another process that got the id later is never waited for.
struct HandOver {
  unsigned long processId = 0;
  unsigned long long creationTime = 0;  // FILETIME as one number
};
inline constexpr std::string_view kWaitSwitch = "--wait-for";
std::string HandOverArguments(const HandOver& handOver);
// The hand-over a command line carries; nothing when it carries none.
std::optional<HandOver> ParseHandOver(std::string_view commandLine);

// The command line that runs the script at `batchPath`:
//   cmd.exe /d /v:off /s /c ""<batchPath>""
// Without /s, cmd strips the outer quotes of a path that holds a space and
// one of & < > ( ) @ ^ | ("C:\Program Files (x86)\...") and the script never
// runs. /d skips the user's AutoRun commands, /v:off keeps "!" literal.
std::string CommandLine(std::string_view batchPath);

}  // namespace restart_script
