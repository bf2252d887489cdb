// Restarting the program after the game folder setting has changed.
#pragma once

namespace self_restart {

// Writes Restart.bat into the program folder, starts it hidden, takes the
// tray icon away and terminates this process at once with exit code 0 (no
// clean-up runs), so that its single-instance event is gone before the new
// copy starts. Returns only when the program's own file is not found in the
// current directory; then nothing happens.
void Run();

}  // namespace self_restart
