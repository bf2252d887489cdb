// Started once per test session (scripts/wine-session.sh), in the
// background with its output on /dev/null, and ended with the session's
// wineserver: it attaches to the desktop, so that Wine's desktop process
// (explorer.exe /desktop) starts now, inherits this program's output, and
// stays up for the whole session. Otherwise the first test that makes a
// window starts it, the desktop process inherits that test's output pipe,
// and ctest waits for it to end (it ends only once nothing uses the
// desktop, which a parallel run may never let happen).
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  GetDesktopWindow();
  CreateWindowExA(0, "STATIC", "mumian session keeper", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  for (;;) Sleep(INFINITE);
}
