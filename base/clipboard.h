// Putting text and pictures on the clipboard, for the player to paste into a
// mail, a chat or a forum post.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace clipboard {

// Puts `text` (code page 936) on the clipboard as Unicode text, which every
// program can paste whatever its code page. False when the clipboard could
// not be had (another program holding it for long).
bool CopyText(HWND owner, std::string_view text);

// Puts a picture on the clipboard as a device-independent bitmap (CF_DIB,
// 24 bits a pixel), which every program that takes pictures can paste.
// `bgra`: `width` × `height` pixels in top-down rows of B, G, R, A with
// straight alpha; transparent parts come out white, as on a page. False
// when the picture is empty or the clipboard could not be had.
bool CopyPicture(HWND owner, uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra);

}  // namespace clipboard
