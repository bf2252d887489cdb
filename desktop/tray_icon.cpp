/*
 * Manages one notification-area icon through a single shared record, g_data, which Add fills and
 * later calls modify and hand to the shell again. Each change first sets uFlags to the fields it
 * means, because the previous call may have left a different set. Add also puts TrayProc in front
 * of the window's procedure, where mouse reports, the balloon timer, the task bar's return and the
 * window's end arrive. RegisterTaskbarMessage has to run for the icon to come back with a new task
 * bar, and ShowBalloon uses the window that Add stored.
 */
#include "desktop/tray_icon.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>

#include "base/dpi.h"
#include "desktop/icon_file.h"

// The tray data has the size this build's shell expects: the form before the
// GUID field, 488 bytes in the 32-bit build.
#if !defined(_WIN64)
static_assert(NOTIFYICONDATAA_V2_SIZE == 488, "tray data of the 32-bit build");
#endif

namespace tray_icon {
namespace {

constexpr UINT_PTR kSubclassId = 1;

// Used on the interface thread only (the self-restart's Remove aside).
NOTIFYICONDATAA g_data;
// Zero until registered. TrayProc tests for that, as WM_NULL is also 0 and would otherwise count
// as the task bar's message.
UINT g_taskbarCreated = 0;
MouseHandler g_onMouse = nullptr;

// Cuts the text to width - 1 bytes and ends it with a zero: a 100-byte text in a 64-byte field
// keeps 63. `width` must be at least 1, or the subtraction wraps.
void CopyText(char* field, size_t width, std::string_view text) {
  size_t n = std::min(text.size(), width - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// NIF_INFO alone leaves the icon and tip as they are. An empty text takes away a balloon that is
// showing.
void SetBalloon(std::string_view title, std::string_view text, DWORD iconFlags) {
  g_data.uFlags = NIF_INFO;
  CopyText(g_data.szInfoTitle, sizeof g_data.szInfoTitle, title);
  CopyText(g_data.szInfo, sizeof g_data.szInfo, text);
  g_data.dwInfoFlags = iconFlags;
  Shell_NotifyIconA(NIM_MODIFY, &g_data);
}

LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // The icon is deleted while its window still exists, and the message travels on down the chain
  // before the subclass is taken off.
  if (message == WM_DESTROY) {
    Remove();
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    RemoveWindowSubclass(window, TrayProc, kSubclassId);
    return result;
  }
  if (message == kCallbackMessage) {
    if (g_onMouse) g_onMouse(window, static_cast<UINT>(lParam));
    return 0;
  }
  if (message == WM_TIMER && wParam == kBalloonTimer) {
    // Windows timers repeat; killing it at the first tick makes it fire once.
    KillTimer(window, kBalloonTimer);
    SetBalloon("", "", 0);
    return 0;
  }
  if (g_taskbarCreated != 0 && message == g_taskbarCreated) {
    // The new task bar knows nothing of the icon, so everything is sent again, not just what the
    // last balloon or tip change flagged. The message then passes on to the window's own
    // procedure.
    g_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    Shell_NotifyIconA(NIM_ADD, &g_data);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void RegisterTaskbarMessage() { g_taskbarCreated = RegisterWindowMessageA("TaskbarCreated"); }

void Add(HWND window, std::string_view iconFile, std::string_view tip, MouseHandler onMouse) {
  g_onMouse = onMouse;
  // Zeroing also leaves hIcon null when no image is found below.
  std::memset(&g_data, 0, sizeof g_data);
  g_data.cbSize = NOTIFYICONDATAA_V2_SIZE;
  g_data.hWnd = window;
  g_data.uID = kIconId;
  g_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  g_data.uCallbackMessage = kCallbackMessage;
  // The notification area shows small icons: the file's image nearest the
  // small-icon size at the window's DPI, drawn at that size.
  const int size = dpi::Metric(SM_CXSMICON, dpi::Of(window));
  if (auto image = icon_file::ImageFor(iconFile, size)) {
    g_data.hIcon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(image->data())),
                                            static_cast<DWORD>(image->size()), TRUE, 0x00030000, size, size,
                                            LR_DEFAULTCOLOR);
  }
  CopyText(g_data.szTip, sizeof g_data.szTip, tip);
  // Before NIM_ADD, so that the icon's first mouse message already finds TrayProc.
  SetWindowSubclass(window, TrayProc, kSubclassId, 0);
  Shell_NotifyIconA(NIM_ADD, &g_data);
}

void ShowBalloon(std::string_view title, std::string_view text, DWORD iconFlags, UINT hideAfterMs) {
  SetBalloon(title, text, iconFlags);
  // Setting the same timer id again restarts it: with 5000 ms, balloons at 0 and 3000 ms lead to
  // one hiding at 8000 ms.
  SetTimer(g_data.hWnd, kBalloonTimer, hideAfterMs, nullptr);
}

void SetTip(std::string_view tip) {
  if (!g_data.hWnd) return;
  CopyText(g_data.szTip, sizeof g_data.szTip, tip);
  g_data.uFlags = NIF_TIP;
  Shell_NotifyIconA(NIM_MODIFY, &g_data);
}

// Does nothing before Add. hWnd is kept afterwards, so a repeated call merely asks the shell
// again.
void Remove() {
  if (!g_data.hWnd) return;
  Shell_NotifyIconA(NIM_DELETE, &g_data);
}

}  // namespace tray_icon
