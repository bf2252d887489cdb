// The stand-in game: a small program the tests copy into a game folder as
// Game\League of Legends.exe and start, so that the program under test meets
// a running game that holds its files open, as the real one does.
//
//   stand_in_game.exe READY-EVENT END-EVENT [FILE...]
//
// Opens every FILE for reading and shares it with nobody (no other program
// may read, write, rename or delete it), then sets the named event
// READY-EVENT and holds the files until the named event END-EVENT is set,
// or until it is killed. A file it cannot open ends it with exit code 2
// before it says it is ready. It never runs longer than ten minutes, so that
// a test that died without ending it leaves nothing behind for long.
#include <windows.h>

#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/win_handles.h"

namespace {

constexpr DWORD kLongestLife = 10 * 60 * 1000;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  win::UniqueKernelObject ready(OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]));
  win::UniqueKernelObject end(OpenEventA(SYNCHRONIZE, FALSE, argv[2]));
  std::vector<win::UniqueFile> held;
  for (int i = 3; i < argc; ++i) {
    held.emplace_back(files::Open(argv[i], GENERIC_READ, 0, OPEN_EXISTING));
    if (!held.back()) return 2;
  }
  if (ready) SetEvent(ready.get());
  if (end) {
    WaitForSingleObject(end.get(), kLongestLife);
  } else {
    Sleep(kLongestLife);
  }
  return 0;
}
