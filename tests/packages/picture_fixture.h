// Pictures made by the tests themselves: PNG, JPEG and BMP through the
// Windows Imaging Component's encoders, DDS textures written block by
// block, with pixels the tests know.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_pictures {

// A picture: top-down rows of B, G, R, A.
struct Pixels {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bgra;
};

// `width` × `height` pixels, each the colour `color(x, y)` gives (0xAARRGGBB).
template <class F>
Pixels Make(uint32_t width, uint32_t height, F color) {
  Pixels p{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t c = color(x, y);
      uint8_t* at = p.bgra.data() + (size_t{y} * width + x) * 4;
      at[0] = static_cast<uint8_t>(c);
      at[1] = static_cast<uint8_t>(c >> 8);
      at[2] = static_cast<uint8_t>(c >> 16);
      at[3] = static_cast<uint8_t>(c >> 24);
    }
  }
  return p;
}

// A picture of one colour.
Pixels Solid(uint32_t width, uint32_t height, uint32_t argb);

enum class Format { kPng, kJpeg, kBmp };

// The picture encoded by WIC: PNG with its alpha, JPEG (quality 0.95) and
// BMP as 24-bit colour. Empty on failure.
std::string Encode(Format format, const Pixels& pixels);

// An uncompressed 32-bit DDS texture (A8R8G8B8) of the pixels.
std::string Dds32(const Pixels& pixels);

// A BC3 (DXT5) texture of `width` × `height` (multiples of 4) with a full
// mip chain when `mips`: each 4 × 4 block one colour from `seed`, its alpha
// block opaque. Deflates about as well as a game's texture.
std::string DdsBc3(uint32_t width, uint32_t height, bool mips, uint32_t seed = 1);

}  // namespace test_pictures
