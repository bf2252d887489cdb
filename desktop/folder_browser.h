// The system's folder browser, with an edit box for typing a path.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace folder_browser {

// The chosen folder, or the empty text when the user cancels. A full path
// typed into the edit box wins over the tree's selection, as on Windows;
// Wine's browser would otherwise return the selection alone.
std::string Choose(HWND owner, std::string_view prompt);

}  // namespace folder_browser
