// The stand-in game: a small program the tests copy into a game folder as
// Game\League of Legends.exe and start, so that the program under test meets
// a running game that holds its files open, as the real one does.
//
//   stand_in_game.exe READY-EVENT END-EVENT [FILE...]
//   stand_in_game.exe READY-EVENT END-EVENT --breaks-with RUN-MS [PACKAGE...]
//
// Opens every FILE for reading and shares it with nobody (no other program
// may read, write, rename or delete it), then sets the named event
// READY-EVENT and holds the files until the named event END-EVENT is set,
// or until it is killed. A file it cannot open ends it with exit code 2
// before it says it is ready. It never runs longer than ten minutes, so that
// a test that died without ending it leaves nothing behind for long.
//
// With --breaks-with it is a game that one package, or some packages only
// together, break: it reads the mount list beside it (ClientZips.txt, in
// the folder it lies in) at start, as the game does, sets READY-EVENT, and
// once END-EVENT is set or RUN-MS milliseconds have passed ends with exit
// code 1 (a crash) when the list mounted every PACKAGE, and 0 otherwise.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/mount_list.h"
#include "base/win_handles.h"

namespace {

constexpr DWORD kLongestLife = 10 * 60 * 1000;
constexpr char kBreaksWith[] = "--breaks-with";

// The game folder: the folder above the one this program lies in. Cut in
// its wide form, where no character's second byte passes for a backslash.
std::string GameFolder() {
  wchar_t path[MAX_PATH * 2] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring folder(path, n);
  for (int up = 0; up < 2; ++up) folder = folder.substr(0, folder.find_last_of(L'\\'));
  return files::Narrow(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  win::UniqueKernelObject ready(OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]));
  win::UniqueKernelObject end(OpenEventA(SYNCHRONIZE, FALSE, argv[2]));
  DWORD life = kLongestLife;
  int exitCode = 0;
  std::vector<win::UniqueFile> held;
  if (argc >= 5 && std::string(argv[3]) == kBreaksWith) {
    life = static_cast<DWORD>(std::stoul(argv[4]));
    std::optional<std::string> list = mount_list::Read(GameFolder());
    bool breaks = list.has_value();
    for (int i = 5; i < argc && breaks; ++i) breaks = mount_list::IsMounted(*list, argv[i]);
    exitCode = breaks ? 1 : 0;
  } else {
    for (int i = 3; i < argc; ++i) {
      held.emplace_back(files::Open(argv[i], GENERIC_READ, 0, OPEN_EXISTING));
      if (!held.back()) return 2;
    }
  }
  if (ready) SetEvent(ready.get());
  if (end) {
    WaitForSingleObject(end.get(), life);
  } else {
    Sleep(life);
  }
  return exitCode;
}
