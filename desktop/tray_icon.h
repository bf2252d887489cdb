// The program's icon in the notification area. A subclass in front of the
// main window's procedure hands the icon's mouse messages to the window's
// own handler, re-adds the icon when the task bar is re-created, and deletes
// it when the window goes.
#pragma once

#include <windows.h>

#include <string_view>

namespace tray_icon {

inline constexpr UINT kCallbackMessage = 123456;
inline constexpr UINT_PTR kBalloonTimer = 741852;
inline constexpr UINT kIconId = 1;

// Once at program start, before the main window exists.
void RegisterTaskbarMessage();

// Gets the mouse message the shell reports for the icon (WM_LBUTTONDOWN,
// WM_RBUTTONDOWN, moves, releases ...), on the window's thread.
using MouseHandler = void (*)(HWND window, UINT mouseMessage);

// Adds the icon made from the image of `iconFile` (the bytes of an .ico file)
// that suits the small-icon size at the window's DPI; without a usable image
// the icon has no picture.
void Add(HWND window, std::string_view iconFile, std::string_view tip, MouseHandler onMouse);

// Shows a balloon at the icon and takes it away after `hideAfterMs`.
void ShowBalloon(std::string_view title, std::string_view text, DWORD iconFlags, UINT hideAfterMs);

// Replaces the icon's tip.
void SetTip(std::string_view tip);

// Deletes the icon now; for the self-restart, which ends the process without
// destroying any window.
void Remove();

}  // namespace tray_icon
