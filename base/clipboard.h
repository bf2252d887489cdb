// Putting text on the clipboard, for the player to paste into a mail or a
// forum post.
#pragma once

#include <windows.h>

#include <string_view>

namespace clipboard {

// Puts `text` (code page 936) on the clipboard as Unicode text, which every
// program can paste whatever its code page. False when the clipboard could
// not be had (another program holding it for long).
bool CopyText(HWND owner, std::string_view text);

}  // namespace clipboard
