#include "desktop/single_instance.h"

#include <windows.h>

#include "desktop/window_lookup.h"

#ifndef MUMIAN_INSTANCE_EVENT
#error "MUMIAN_INSTANCE_EVENT: the name of the single-instance event is build configuration"
#endif

namespace single_instance {

void Enforce() {
  // No namespace prefix: the event lives in the user's own session. The
  // handle is kept open on purpose until the process ends.
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, MUMIAN_INSTANCE_EVENT);
  if (!event || GetLastError() != ERROR_ALREADY_EXISTS) return;
  // Let go of the event before the box: while a refused copy's box stays
  // open, its handle would keep the event alive and refuse every later
  // start too, even after the running copy has ended.
  CloseHandle(event);
  HWND owner = window_lookup::FirstVisibleWindowOf(GetCurrentProcessId());
  MessageBoxA(owner, "软件禁止重复运行", "友情提醒:", MB_ICONERROR);
  ExitProcess(0);
}

}  // namespace single_instance
