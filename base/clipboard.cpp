#include "base/clipboard.h"

#include <cstring>
#include <string>

#include "base/file_system.h"

namespace clipboard {

namespace {

// Puts `memory` (moveable, filled) on the clipboard as `format`; frees it
// when it could not be put there.
bool Put(HWND owner, UINT format, HGLOBAL memory) {
  // Another program may hold the clipboard for a moment (a clipboard
  // manager reading what was just copied): a few tries.
  bool opened = false;
  for (int i = 0; i < 10 && !(opened = OpenClipboard(owner) != FALSE); ++i) Sleep(20);
  if (!opened) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  // Once set, the memory belongs to the clipboard.
  bool set = SetClipboardData(format, memory) != nullptr;
  CloseClipboard();
  if (!set) GlobalFree(memory);
  return set;
}

}  // namespace

bool CopyText(HWND owner, std::string_view text) {
  std::wstring wide = files::Widen(text);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  if (!memory) return false;
  void* data = GlobalLock(memory);
  if (!data) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(data, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  return Put(owner, CF_UNICODETEXT, memory);
}

bool CopyPicture(HWND owner, uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra) {
  // At most 8192 a side (what the program decodes): no size below overflows.
  if (width == 0 || height == 0 || width > 8192 || height > 8192 || bgra.size() != size_t{width} * height * 4) {
    return false;
  }
  const size_t stride = (size_t{width} * 3 + 3) & ~size_t{3};
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * height);
  if (!memory) return false;
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(memory));
  if (!header) {
    GlobalFree(memory);
    return false;
  }
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = static_cast<LONG>(width);
  header->biHeight = static_cast<LONG>(height);  // bottom-up, as every reader takes it
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = BI_RGB;
  header->biSizeImage = static_cast<DWORD>(stride * height);
  auto* rows = reinterpret_cast<uint8_t*>(header + 1);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* from = bgra.data() + size_t{height - 1 - y} * width * 4;
    uint8_t* to = rows + stride * y;
    for (uint32_t x = 0; x < width; ++x, from += 4, to += 3) {
      const unsigned a = from[3];
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>((from[c] * a + 255 * (255 - a) + 127) / 255);
    }
  }
  GlobalUnlock(memory);
  return Put(owner, CF_DIB, memory);
}

}  // namespace clipboard
