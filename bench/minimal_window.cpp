// The least a Win32 window program does to start: its window class, one
// window created visible and disabled, enabled once its start is over, and
// a message loop. The start-time benchmark starts it the way it starts the
// program, as the floor of what a start costs on this machine; it takes the
// program's class name so that the same driver finds it.
#include <windows.h>

#include "app/command_ids.h"
#include "app/main_window.h"

namespace {

constexpr UINT kStarted = WM_APP + 1;

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kStarted:
      EnableWindow(window, TRUE);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == cmd::kExit) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = main_window::kClassName;
  if (!RegisterClassExA(&wc)) return 1;
  HWND window = CreateWindowExA(0, main_window::kClassName, "minimal",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_DISABLED, CW_USEDEFAULT, CW_USEDEFAULT, 422,
                                290, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  PostMessageA(window, kStarted, 0, 0);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
