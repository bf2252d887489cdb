/*
 * Fits a picture into a box and paints it there, or paints a name in its place. Draw and
 * DrawNeutral both fill the box with the same background first, so a picture that leaves margins,
 * or pixel data that does not match its size, still gives a clean frame. Draw blends the pixels
 * itself and asks Placement where they go. Both put the device context's old settings back, as it
 * belongs to the caller.
 */
#include "app/picture_drawing.h"

#include <algorithm>
#include <string>

#include "base/dpi.h"
#include "base/win_handles.h"

namespace picture_drawing {

RECT Placement(const RECT& box, uint32_t width, uint32_t height) {
  // An empty or inverted box counts as one pixel, which keeps the scaling below away from zero and
  // negative sizes.
  const int boxWidth = std::max<int>(box.right - box.left, 1);
  const int boxHeight = std::max<int>(box.bottom - box.top, 1);
  int w = static_cast<int>(width), h = static_cast<int>(height);
  if (w > boxWidth || h > boxHeight) {
    // The side that overflows more decides the scale.
    if (static_cast<int64_t>(w) * boxHeight >= static_cast<int64_t>(h) * boxWidth) {
      // Rounded to nearest, never below 1. A 1024 x 512 picture in a 540 x 540 box: 1024 * 540 >=
      // 512 * 540, so the width becomes 540 and the height (512 * 540 + 512) / 1024 = 270.
      h = std::max(1, static_cast<int>((static_cast<int64_t>(h) * boxWidth + w / 2) / w));
      w = boxWidth;
    } else {
      w = std::max(1, static_cast<int>((static_cast<int64_t>(w) * boxHeight + h / 2) / h));
      h = boxHeight;
    }
  }
  RECT r;
  // What is left over is split in two; an odd pixel goes to the right or bottom side.
  r.left = box.left + (boxWidth - w) / 2;
  r.top = box.top + (boxHeight - h) / 2;
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

void Draw(HDC dc, const RECT& box, uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra) {
  win::UniqueGdiObject<HBRUSH> background(CreateSolidBrush(kBackground));
  FillRect(dc, &box, background.get());
  if (width == 0 || height == 0 || bgra.size() != size_t{width} * height * 4) return;
  // Transparent parts over the background here: StretchDIBits takes no alpha.
  std::vector<uint8_t> opaque(bgra.size());
  // In B, G, R order, to match the byte order of the pixels.
  const unsigned under[3] = {GetBValue(kBackground), GetGValue(kBackground), GetRValue(kBackground)};
  for (size_t i = 0; i < bgra.size(); i += 4) {
    const unsigned a = bgra[i + 3];
    // The 127 rounds the division by 255. Red 255 with alpha 128 over 0x33 (51) gives (32640 +
    // 6477 + 127) / 255 = 153; alpha 0 gives exactly the background, alpha 255 exactly the
    // picture.
    for (int c = 0; c < 3; ++c) opaque[i + c] = static_cast<uint8_t>((bgra[i + c] * a + under[c] * (255 - a) + 127) / 255);
    opaque[i + 3] = 0xFF;
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const RECT to = Placement(box, width, height);
  // HALFTONE averages what a smaller picture leaves out; it needs the brush
  // origin set after it.
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  POINT oldOrigin;
  SetBrushOrgEx(dc, 0, 0, &oldOrigin);
  StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, static_cast<int>(width),
                static_cast<int>(height), opaque.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

void DrawNeutral(HDC dc, const RECT& box, std::string_view hero, int dpi) {
  win::UniqueGdiObject<HBRUSH> background(CreateSolidBrush(kBackground));
  FillRect(dc, &box, background.get());
  const int boxHeight = box.bottom - box.top;
  // About a sixth of the box tall, at least a readable size.
  LOGFONTA face = {};
  // A negative height asks for the character height without internal leading. A box 540 high gives
  // 90; a small one falls back to 12, scaled.
  face.lfHeight = -std::max(dpi::Scale(12, dpi), boxHeight / 6);
  face.lfWeight = FW_BOLD;
  face.lfCharSet = GB2312_CHARSET;
  face.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynA(face.lfFaceName, "微软雅黑", LF_FACESIZE);
  win::UniqueGdiObject<HFONT> font(CreateFontIndirectA(&face));
  HGDIOBJ oldFont = SelectObject(dc, font.get());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, RGB(0xC8, 0xCC, 0xD2));
  RECT text = box;
  InflateRect(&text, -dpi::Scale(8, dpi), -dpi::Scale(8, dpi));
  const std::string name(hero);
  // Centred both ways: measured first, as DT_VCENTER works on one line only.
  RECT measure = text;
  DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &measure,
            DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT | DT_EDITCONTROL);
  // A name taller than the box is cut to it, which keeps the offset below from going negative. A
  // name 60 high in a space of 200 moves down by 70.
  const int height = std::min<int>(measure.bottom - measure.top, text.bottom - text.top);
  text.top += (text.bottom - text.top - height) / 2;
  text.bottom = text.top + height;
  DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &text,
            DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | DT_EDITCONTROL);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  // The font must leave the device context before its owner deletes it at the end of the scope.
  SelectObject(dc, oldFont);
}

}  // namespace picture_drawing
