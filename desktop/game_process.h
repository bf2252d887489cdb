// The running game: the processes whose program file lies in the game
// folder's Game folder (the client, the game itself, their helpers). The
// launcher at the top of the game folder does not count, and neither does
// this program, wherever the player put it.
//
// Each process is asked for its image with QueryFullProcessImageNameW after
// OpenProcess with PROCESS_QUERY_LIMITED_INFORMATION, the one right Windows
// grants on other users' and elevated processes too. A process that cannot
// be opened even so (a protected system process, one that ended in between)
// is not counted: nothing can be told about its file, and every operation
// the game would block still finds the lock itself (and leaves its work for
// after the game), so a process missed here costs a later retry, never a
// file.
//
// Finding takes a few milliseconds for a few hundred processes: call it on a
// worker (the operation worker, or the watcher's thread), never on the
// interface thread.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/game_watcher.h"

namespace game_process {

// The status panel puts this before the notice, and the tray tip says it,
// while the game runs.
inline constexpr std::string_view kRunning = "游戏运行中";

struct Process {
  DWORD id = 0;
  std::string name;  // the program's file name, in the ANSI code page
  std::string path;  // its full path as the system reports it
};

// The game's processes running now for the game folder `gameFolder` (any
// spelling: long or 8.3, "\\?\" or not, any letter case, "/" or "\").
std::vector<Process> Find(std::string_view gameFolder);

// Find's answer as the watcher takes it.
game_watcher::State Check(std::string_view gameFolder);

// A watcher over the game folder (game_watcher.h), not yet started. The
// folder is copied: the watcher's thread reads nothing the program may be
// tearing down as it ends.
std::unique_ptr<game_watcher::Watcher> MakeWatcher(std::string gameFolder, game_watcher::Listener listener,
                                                   unsigned intervalMs = game_watcher::kIntervalMs);

}  // namespace game_process
