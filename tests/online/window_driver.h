// Drives the program's modal windows inside the test process: the window
// runs on a thread of its own, the test finds its dialogs and message boxes
// among that thread's windows, reads them and presses their buttons.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace online_test {

// Runs `body` (which opens a modal window) on a new thread.
class UiThread {
 public:
  explicit UiThread(std::function<void()> body);
  ~UiThread();  // waits for the thread
  DWORD Id() const { return id_; }
  bool WaitFinished(DWORD ms = 5000) const;

 private:
  HANDLE ready_;
  HANDLE done_;
  DWORD id_ = 0;
  std::thread thread_;
};

// A visible top-level window of the thread with this class and caption.
HWND WaitWindow(DWORD threadId, std::string_view caption, DWORD ms = 5000);

struct Box {
  HWND hwnd = nullptr;
  std::string text;
  bool ok = false, yes = false, no = false;
  int icon = 0;  // 0 none, else the system icon's id (32513 error, 32516 information, ...)
};

// The next message box ("信息：") of the thread.
std::optional<Box> WaitBox(DWORD threadId, DWORD ms = 5000);
// A box of another process, found through its process id.
std::optional<Box> WaitBoxOfProcess(DWORD processId, DWORD ms = 5000);

// Presses a button of a dialog or message box (IDOK, IDYES, a control id).
void Press(HWND dialog, int id);
std::string TextOf(HWND control);
// Place and size of a control in its parent's client area.
RECT PlaceOf(HWND control);

// Polls `ready` every 20 ms until it holds or `ms` pass.
template <class F>
bool WaitUntil(F ready, DWORD ms = 3000) {
  DWORD start = GetTickCount();
  for (;;) {
    if (ready()) return true;
    if (GetTickCount() - start >= ms) return false;
    Sleep(20);
  }
}

// A file name under Z:\tmp with only ASCII in it, for the shell recorder's
// log: under Wine the recorder reads a log path with Chinese characters from
// its environment cut short.
std::string AsciiTempPath(std::string_view name);

// The deploy settings' override file, for the life of the object: a file of
// this process's own, so that tests running side by side from one folder
// never read each other's.
class DeployFile {
 public:
  explicit DeployFile(std::string_view content);
  ~DeployFile();

 private:
  std::string path_;
};

}  // namespace online_test
