// Drawing a package's picture, or the neutral picture that stands for a
// package without one, into a box of a window: shared by the hover
// thumbnail and the preview window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace picture_drawing {

// The colour behind pictures: a quiet dark grey, on which both the dark
// and the light parts of a texture stand out.
inline constexpr COLORREF kBackground = RGB(0x33, 0x36, 0x3B);

// Fills `box` with kBackground and draws the picture (top-down rows of B,
// G, R, A with straight alpha, as package_pictures makes them) centred in
// it, made smaller to fit when it is larger (never larger than it is),
// its transparent parts over kBackground.
void Draw(HDC dc, const RECT& box, uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra);

// The neutral picture: `box` in kBackground with `hero` (the hero's name as
// the list shows it) in large light letters in the middle.
void DrawNeutral(HDC dc, const RECT& box, std::string_view hero, int dpi);

// The rectangle a picture of `width` × `height` takes when drawn into `box`.
RECT Placement(const RECT& box, uint32_t width, uint32_t height);

}  // namespace picture_drawing
