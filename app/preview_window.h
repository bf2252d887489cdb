// The preview window: a package's pictures at up to
// package_pictures::kPreviewSide pixels, one at a time, best first, with the
// entry name and pixel size under each. ← and → (the buttons or the keys)
// step through them, 复制图片 puts the one shown on the clipboard, Esc
// closes. A picture that cannot be decoded is passed over; a package with
// none shows the neutral picture with its hero's name. Opened by the list's
// context menu (预览…) and by a double-click on a row; one window, which
// shows the last package asked for.
#pragma once

#include <windows.h>

#include <string>

namespace preview_window {

inline constexpr char kClassName[] = "MumianPreviewWindow";
inline constexpr char kCopyText[] = "复制图片";

// Child control ids.
inline constexpr int kEntryNameId = 301;  // the entry name of the picture shown
inline constexpr int kPixelSizeId = 302;  // its pixel size and place among the pictures
inline constexpr int kPreviousId = 303;   // ←
inline constexpr int kNextId = 304;       // →
inline constexpr int kCopyId = 305;       // 复制图片

// Shows the pictures of the package at `path` (its file name `name`, its
// hero `hero` as the list shows it, for the neutral picture) in the window,
// owned by `owner`: made when it is not open, else showing this package.
void Show(HWND owner, std::string path, std::string name, std::string hero);

// The same for the package in row `row` of the skin list `list`. Nothing
// for a row that is not there.
void ShowRow(HWND owner, HWND list, int row);
// The same for the selected row.
void ShowSelected(HWND owner, HWND list);

// Closes the window, if it is open (the program is ending).
void Close();

}  // namespace preview_window
