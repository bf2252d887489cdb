// The skin description that the engine reads, and the colour adjustment
// applied to what it read. The first three bytes give the adjustment.
#include "theme/engine/theme_description.h"

#include <cstring>

#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckPalette(const theme_engine::Palette& palette) {
  const auto* colours = reinterpret_cast<const uint32_t*>(&palette);
  for (size_t i = 0; i < sizeof palette / sizeof(uint32_t); ++i) FUZZ_CHECK(colours[i] <= 0xFFFFFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  int hue = static_cast<int8_t>(data[0]) * 7, saturation = static_cast<int8_t>(data[1]);
  int brightness = static_cast<int8_t>(data[2]);
  theme_engine::SkinDescription skin;
  std::memset(&skin, 0xA5, sizeof skin);
  theme_engine::SkinDescription before = skin;
  if (!theme_engine::ParseSkin(data + 3, size - 3, skin)) {
    // A refused description leaves the caller's look alone.
    FUZZ_CHECK(std::memcmp(&skin, &before, sizeof skin) == 0);
    return 0;
  }
  FUZZ_CHECK(skin.cornerRadius >= 0 && skin.cornerRadius <= 12);
  CheckPalette(skin.palette);
  theme_engine::AdjustPalette(skin.palette, hue, saturation, brightness);
  CheckPalette(skin.palette);
  return 0;
}
