/*
 * Finds the message boxes of a thread or process under test, reads their controls and presses
 * their buttons, and provides the threads and temporary files the tests need. A search polls by
 * enumerating windows until a visible dialog with the right caption appears or the time runs out.
 * The contents are then copied into a Box, and the caller passes its window handle to Press to
 * answer it.
 */
#include "tests/online/window_driver.h"

#include <vector>

#include "online/deploy_settings.h"
#include "tests/support/files.h"

namespace online_test {
namespace {

// Passed by pointer through the enumeration callbacks: caption and processId are the input, found
// is the result. Only ProcessWindow looks at processId.
struct Search {
  DWORD processId = 0;
  std::string caption;
  HWND found = nullptr;
};

bool Matches(HWND hwnd, const std::string& caption) {
  char cls[64] = {}, text[512] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  GetWindowTextA(hwnd, text, sizeof text);
  // #32770 is the window class of Windows dialogs, message boxes included. A box that exists but
  // isn't shown yet does not match, so polling goes on.
  return std::string(cls) == "#32770" && caption == text && IsWindowVisible(hwnd);
}

BOOL CALLBACK ThreadWindow(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  if (!Matches(hwnd, s->caption)) return TRUE;
  s->found = hwnd;
  // FALSE stops the enumeration, so the first match is kept.
  return FALSE;
}

BOOL CALLBACK ProcessWindow(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s->processId || !Matches(hwnd, s->caption)) return TRUE;
  s->found = hwnd;
  return FALSE;
}

template <class F>
bool Poll(F ready, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    // Tested before the time limit, so the condition is checked at least once even with a limit of
    // 0, and once more after the last sleep.
    if (ready()) return true;
    if (GetTickCount() - start >= ms) return false;
    Sleep(20);
  }
}

Box Read(HWND box) {
  Box b;
  b.hwnd = box;
  b.text = TextOf(GetDlgItem(box, 0xFFFF));
  b.ok = GetDlgItem(box, IDOK) != nullptr;
  b.yes = GetDlgItem(box, IDYES) != nullptr;
  b.no = GetDlgItem(box, IDNO) != nullptr;
  HWND icon = GetDlgItem(box, 20);
  // The icon control is looked up under two ids, the second only when the first is absent.
  if (!icon) icon = GetDlgItem(box, 1088);
  if (icon && IsWindowVisible(icon)) {
    auto handle = reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0));
    for (int id : {32513, 32514, 32515, 32516}) {
      // Stock icons loaded without a module are shared, so loading one again gives the same handle
      // and comparing handles tells which icon the box shows.
      if (handle && handle == LoadIconA(nullptr, MAKEINTRESOURCEA(id))) b.icon = id;
    }
    if (handle && b.icon == 0) b.icon = -1;  // an icon, but not told which
  }
  return b;
}

}  // namespace

UiThread::UiThread(std::function<void()> body) {
  // Both events are manual-reset: once set they stay set, so WaitFinished can be called
  // repeatedly.
  ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this, body] {
    id_ = GetCurrentThreadId();
    SetEvent(ready_);
    body();
    SetEvent(done_);
  });
  // The constructor returns only after the thread has stored its id, so Id is valid at once for a
  // window search.
  WaitForSingleObject(ready_, INFINITE);
}

UiThread::~UiThread() {
  // Blocks until the body returns, so an open box has to be answered first. The events are closed
  // after the join because the thread still sets done_ at its end.
  thread_.join();
  CloseHandle(ready_);
  CloseHandle(done_);
}

bool UiThread::WaitFinished(DWORD ms) const { return WaitForSingleObject(done_, ms) == WAIT_OBJECT_0; }

HWND WaitWindow(DWORD threadId, std::string_view caption, DWORD ms) {
  Search s;
  s.caption = std::string(caption);
  Poll([&] { EnumThreadWindows(threadId, ThreadWindow, reinterpret_cast<LPARAM>(&s)); return s.found != nullptr; },
       ms);
  return s.found;
}

std::optional<Box> WaitBox(DWORD threadId, DWORD ms) {
  HWND box = WaitWindow(threadId, "信息：", ms);
  if (!box) return std::nullopt;
  Sleep(50);  // let the box finish laying out its controls
  return Read(box);
}

std::optional<Box> WaitBoxOfProcess(DWORD processId, DWORD ms) {
  Search s;
  s.processId = processId;
  s.caption = "信息：";
  if (!Poll([&] { EnumWindows(ProcessWindow, reinterpret_cast<LPARAM>(&s)); return s.found != nullptr; }, ms)) {
    return std::nullopt;
  }
  Sleep(50);
  // Unlike Read, this fills in neither ok nor icon, so they keep their defaults.
  Box b;
  b.hwnd = s.found;
  b.text = TextOf(GetDlgItem(s.found, 0xFFFF));
  b.yes = GetDlgItem(s.found, IDYES) != nullptr;
  b.no = GetDlgItem(s.found, IDNO) != nullptr;
  return b;
}

void Press(HWND dialog, int id) {
  // Posted rather than sent, so the call returns without waiting for the dialog to handle the
  // click; callers wait for the effect themselves.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string TextOf(HWND control) {
  // A visible placeholder makes a missing control stand out in a failed comparison, where an empty
  // string could pass for an empty text.
  if (!control) return "<no control>";
  char buffer[4096] = {};
  // WM_GETTEXT is answered by the control's thread even when it is busy in
  // a modal loop.
  SendMessageA(control, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

RECT PlaceOf(HWND control) {
  RECT r = {};
  GetWindowRect(control, &r);
  // Converts from screen to the parent's client coordinates. A RECT is laid out as two points,
  // hence the count of 2.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string AsciiTempPath(std::string_view name) {
  static int counter = 0;
  // The process id and the counter keep names apart between runs and within one; a leftover file
  // of the same name is deleted before the path is returned.
  std::string path = "Z:\\tmp\\mumian-online-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(counter++) + "-" + std::string(name);
  DeleteFileA(path.c_str());
  return path;
}

DeployFile::DeployFile(std::string_view content) {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  static int count = 0;
  path_ = std::string(temp) + "deploy-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(count++) +
          ".ini";
  test_support::WriteBytes(path_, content);
  // The file is written before the settings are pointed at it. The destructor goes the other way
  // round, withdrawing the path before it deletes the file.
  deploy::UseOverrideFile(path_);
}

DeployFile::~DeployFile() {
  deploy::UseOverrideFile({});
  DeleteFileA(path_.c_str());
}

}  // namespace online_test
