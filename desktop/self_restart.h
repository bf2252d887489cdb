// Restarting the program after the game folder setting has changed.
#pragma once

#include <string_view>

namespace self_restart {

// The box shown when the program cannot restart itself.
inline constexpr char kFailed[] = "木棉皮肤挂载器无法自动重新启动，请手动重新打开本程序。";

// Writes Restart.bat into the program folder and starts it hidden; only
// once both worked does it take the tray icon away and terminate this
// process at once with exit code 0 (no clean-up runs), so that its
// single-instance event is gone before the new copy starts. Returns when
// the restart did not happen: silently when the program's own file is not
// in the current directory, after telling the player (kFailed) when the
// script could not be written or started. The program then goes on.
// The restart hands this copy's process over to the new copy on its command
// line (restart_script::HandOver).
void Run();

// In the new copy, before its single-instance check: waits until the copy
// that restarted it has ended (at most kHandOverWaitMs), so that a copy
// still ending on a loaded machine does not make the new one refuse itself.
// Returns at once for a command line without a hand-over.
inline constexpr unsigned long kHandOverWaitMs = 30000;
void WaitForRestartingCopy(std::string_view commandLine);

}  // namespace self_restart
