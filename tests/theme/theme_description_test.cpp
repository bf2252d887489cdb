// The skin engine's description format and palette adjustment.
#include "theme/engine/theme_description.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using theme_engine::AdjustColour;
using theme_engine::DefaultSkin;
using theme_engine::ParseSkin;
using theme_engine::SkinDescription;

// The length is passed explicitly, so an empty text reaches ParseSkin as size 0 with a valid
// pointer.
bool Parse(const std::string& text, SkinDescription& skin) {
  return ParseSkin(reinterpret_cast<const uint8_t*>(text.data()), text.size(), skin);
}

TEST(SkinDescriptionTest, ReadsColoursAndRadiusOverTheDefaults) {
  SkinDescription skin;
  // The header may follow comments and blank lines, spaces around "=" are optional, hex digits may
  // be of either case, and an unknown key does not fail the parse.
  ASSERT_TRUE(Parse("; comment\r\n\r\nMUMIAN-SKIN 1\r\nwindow = #102030\r\nradius=7\r\nunknown = #FFFFFF\r\n"
                    "accent=#0a0B0c\r\n",
                    skin));
  // Red sits in the lowest byte: #102030 has red 0x10, green 0x20 and blue 0x30, which gives
  // 0x302010.
  EXPECT_EQ(skin.palette.window, 0x302010u);  // 0x00BBGGRR
  EXPECT_EQ(skin.palette.accent, 0x0C0B0Au);
  EXPECT_EQ(skin.cornerRadius, 7);
  EXPECT_EQ(skin.palette.text, DefaultSkin().palette.text);
}

TEST(SkinDescriptionTest, IgnoresMalformedValues) {
  SkinDescription skin;
  // One fault per colour: five digits, no "#", non-hex digits. The radius 99 is cut to 12, and the
  // -1 after it must leave that 12 in place.
  ASSERT_TRUE(Parse("MUMIAN-SKIN 1\nwindow = #12345\ntext = 123456\nborder = #GG0000\nradius = 99\nradius = -1\n",
                    skin));
  EXPECT_EQ(skin.palette.window, DefaultSkin().palette.window);
  EXPECT_EQ(skin.palette.text, DefaultSkin().palette.text);
  EXPECT_EQ(skin.palette.border, DefaultSkin().palette.border);
  EXPECT_EQ(skin.cornerRadius, 12);  // capped
}

TEST(SkinDescriptionTest, RefusesDataWithoutTheHeader) {
  SkinDescription skin;
  EXPECT_FALSE(Parse("", skin));
  EXPECT_FALSE(Parse("; only a comment\n", skin));
  // A valid header is refused here because a setting comes before it.
  EXPECT_FALSE(Parse("window = #FFFFFF\nMUMIAN-SKIN 1\n", skin));
  EXPECT_FALSE(Parse("MUMIAN-SKIN 2\n", skin));
  // Called directly, since Parse cannot pass a null pointer with a non-zero size.
  EXPECT_FALSE(ParseSkin(nullptr, 10, skin));
}

#if !defined(_WIN32)  // the source tree is read by the native build
TEST(SkinDescriptionTest, TheBuiltInSkinDataParses) {
  std::ifstream in(std::string(MUMIAN_SOURCE_DIR) + "/resources/theme_data.txt", std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Also catches a file that could not be opened, which reads as empty.
  ASSERT_FALSE(text.empty());
  SkinDescription skin;
  ASSERT_TRUE(Parse(text, skin));
  EXPECT_EQ(skin.palette.accent, 0xE17D2Fu);
}
#endif

TEST(SkinDescriptionTest, AdjustmentTurnsHueAndChangesSaturationAndBrightness) {
  const uint32_t red = 0x0000FF, grey = 0x808080;
  EXPECT_EQ(AdjustColour(red, 360, 0, 0), red);     // a full turn
  EXPECT_EQ(AdjustColour(red, 120, 0, 0), 0x00FF00u);
  EXPECT_EQ(AdjustColour(red, -120, 0, 0), 0xFF0000u);
  EXPECT_EQ(AdjustColour(grey, 90, 0, 0), grey);    // no hue to turn
  // Pure red has HSL lightness (255 + 0) / 2 = 127.5, so without saturation it becomes the grey
  // 0x80.
  EXPECT_EQ(AdjustColour(red, 0, -100, 0), 0x808080u);
  EXPECT_EQ(AdjustColour(red, 0, 0, 100), 0xFFFFFFu);
  EXPECT_EQ(AdjustColour(red, 0, 0, -100), 0x000000u);
  EXPECT_EQ(AdjustColour(red, 0, 0, -500), 0x000000u);  // clamped to -100
}

TEST(SkinDescriptionTest, PaletteIsKeptExactWithoutAdjustment) {
  theme_engine::Palette palette = DefaultSkin().palette;
  theme_engine::AdjustPalette(palette, 360, 0, 0);
  EXPECT_EQ(palette.accent, DefaultSkin().palette.accent);
  // Starts from the default colours, which the full turn above left unchanged.
  theme_engine::AdjustPalette(palette, 180, 0, 0);
  EXPECT_NE(palette.accent, DefaultSkin().palette.accent);
  EXPECT_EQ(palette.list, DefaultSkin().palette.list);  // white stays white
}

}  // namespace
