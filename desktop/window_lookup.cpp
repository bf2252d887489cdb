/*
 * Takes a snapshot of the top-level windows with their process ids, then picks the first visible
 * one of the wanted process in enumeration order.
 */
#include "desktop/window_lookup.h"

#include <vector>

namespace window_lookup {
namespace {

struct WindowRecord {
  HWND window;
  DWORD processId;
};

BOOL CALLBACK Collect(HWND window, LPARAM param) {
  // EnumWindows returns only after the last callback, so the caller's local vector outlives this
  // pointer.
  auto* records = reinterpret_cast<std::vector<WindowRecord>*>(param);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  records->push_back({window, processId});
  // FALSE would end the enumeration here.
  return TRUE;
}

}  // namespace

HWND FirstVisibleWindowOf(DWORD processId) {
  std::vector<WindowRecord> records;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&records));
  for (const WindowRecord& r : records) {
    if (r.processId == processId && IsWindowVisible(r.window)) return r.window;
  }
  return nullptr;
}

}  // namespace window_lookup
