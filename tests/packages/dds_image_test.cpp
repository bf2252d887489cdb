// DDS textures read into pictures: texels of each format, the mip level
// and the averaging chosen for a size, and headers that lie.
#include "packages/dds_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace {

using dds_image::Image;
using dds_image::Result;
using dds_image::Status;

// ---- Writing textures ----

void Put32(std::string& out, uint32_t v) {
  // Little-endian: the lowest byte goes out first, so 124 becomes 7C 00 00 00, whatever the byte
  // order of the machine running the test.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Takes a 32-bit value for convenience and keeps its low 16 bits, lowest byte first.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// Overwrites four bytes in place, in the same order as Put32. The string must already hold at + 4
// bytes, since operator[] does not grow it.
void Set32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Bits of the pixel format's flags word, which Header() writes at byte 80.
constexpr uint32_t kAlphaPixels = 0x1, kFourCcFlag = 0x4, kRgb = 0x40, kLuminance = 0x20000;

// The first character lands in the lowest byte, so Put32 writes the code out in reading order. The
// casts to uint8_t stop a negative char from spreading its sign over the other bytes, and the last
// one is widened before the shift so it cannot run into an int's sign bit. c must have at least
// four characters.
uint32_t FourCc(const char* c) {
  return static_cast<uint8_t>(c[0]) | static_cast<uint8_t>(c[1]) << 8 | static_cast<uint8_t>(c[2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(c[3])) << 24;
}

// The header fields the tests vary. The defaults describe one 4 x 4 block under a four-character
// code, so a caller sets just what differs.
struct Legacy {
  uint32_t width = 4, height = 4;
  // Zero also leaves the mip count flag out of the header, and the texture is then expected to
  // decode as a single level.
  uint32_t mips = 0;
  uint32_t flags = kFourCcFlag;
  uint32_t fourCc = 0;
  uint32_t bits = 0;
  // Used with kRgb or kLuminance; under a four-character code they stay zero.
  std::array<uint32_t, 4> masks = {};  // R, G, B, A
  uint32_t depth = 0, caps2 = 0;
};

// The 128 bytes before the texels: magic and header.
std::string Header(const Legacy& h) {
  // Offsets that other tests patch with Set32 and With: header size 4, height 12, width 16, depth
  // 24, mip count 28, pixel format size 76, four-character code 84, caps2 112. Adding or moving a
  // field here would shift them all without a compile error.
  std::string out = "DDS ";
  // The header's own size, which leaves out the 4 bytes of magic: 128 - 4.
  Put32(out, 124);
  Put32(out, 0x1007 | (h.mips ? 0x20000 : 0));  // caps, height, width, pixel format (, mip count)
  // Height comes before width in the file, the reverse of the order of the helpers' arguments.
  Put32(out, h.height);
  Put32(out, h.width);
  Put32(out, 0);
  Put32(out, h.depth);
  Put32(out, h.mips);
  // Eleven reserved words. They fill bytes 32 to 75 and put the pixel format at 76.
  out.append(44, '\0');
  // The pixel format's own size: eight words, this one included.
  Put32(out, 32);
  Put32(out, h.flags);
  Put32(out, h.fourCc);
  Put32(out, h.bits);
  for (uint32_t m : h.masks) Put32(out, m);
  Put32(out, 0x1000);
  Put32(out, h.caps2);
  // Three closing words that bring the total to 128 bytes.
  out.append(12, '\0');
  return out;
}

// fourCc must have four characters. The texels follow directly, except for "DX10", which needs the
// extension that Dx10Header adds.
std::string FourCcHeader(const char* fourCc, uint32_t width = 4, uint32_t height = 4, uint32_t mips = 0) {
  Legacy h;
  h.width = width;
  h.height = height;
  h.mips = mips;
  h.fourCc = FourCc(fourCc);
  return Header(h);
}

// Appends the 20-byte extension, so texels start at byte 148 here instead of 128. dxgi is a
// DXGI_FORMAT number; dimension 3 is a 2D texture and 4 a volume. The first 128 bytes keep their
// offsets, so patches by offset work on both kinds of header.
std::string Dx10Header(uint32_t dxgi, uint32_t width = 4, uint32_t height = 4, uint32_t mips = 0,
                       uint32_t dimension = 3, uint32_t arraySize = 1) {
  std::string out = FourCcHeader("DX10", width, height, mips);
  Put32(out, dxgi);
  Put32(out, dimension);
  Put32(out, 0);
  Put32(out, arraySize);
  Put32(out, 0);
  return out;
}

// The four-character code stays 0 and the flags replace the default kFourCcFlag, so the format is
// told by the bit count and the masks alone.
std::string MaskedHeader(uint32_t width, uint32_t height, uint32_t flags, uint32_t bits,
                         std::array<uint32_t, 4> masks) {
  Legacy h;
  h.width = width;
  h.height = height;
  h.flags = flags;
  h.bits = bits;
  h.masks = masks;
  return Header(h);
}

// Takes ints so that values from 0x80 up can be listed without a narrowing error; the low 8 bits
// of each are kept.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// A BC1 colour block: two 5:6:5 end points and the sixteen 2-bit indices,
// texels in rows from the top left.
std::string ColorBlock(uint32_t c0, uint32_t c1, const std::array<int, 16>& indices) {
  // The order of the end points is part of the data: c0 above c1 means four colours, otherwise
  // three and transparent black.
  std::string out;
  Put16(out, c0);
  Put16(out, c1);
  uint32_t bits = 0;
  // Texel 0 takes the lowest two bits. A row of 0, 1, 2, 3 packs to 0 + 4 + 32 + 192 = 0xE4, so
  // kSpread gives four bytes of E4.
  for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(indices[i]) << (2 * i);
  Put32(out, bits);
  return out;
}
// Equal end points select the three-colour reading, but index 0 is the first end point in both
// readings, so every texel is c.
std::string FlatColor(uint32_t c) { return ColorBlock(c, c, {}); }

// An 8-byte block of one channel: two end points and sixteen 3-bit indices.
std::string ChannelBlock(int a0, int a1, const std::array<int, 16>& indices) {
  // As in ColorBlock, the order of the end points decides how the indices are read: a0 above a1
  // gives six values between them, otherwise four and the constants 0 and 255.
  std::string out = Bytes({a0, a1});
  // Sixteen indices of 3 bits make 48 bits, more than a uint32_t holds, and fill the six bytes
  // after the end points. The indices cross byte borders: 0 to 7 in order pack to 88 C6 FA.
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(indices[i]) << (3 * i);
  for (int i = 0; i < 6; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

// A BC7 block, fields appended from the least significant bit on.
class Bc7Bits {
 public:
  // Appends the low `bits` bits of value, lowest first, across byte borders where needed. Only
  // ones are written, which relies on bytes_ starting out as zeros. Returns itself so that short
  // fields can be chained.
  Bc7Bits& Add(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i, ++at_) {
      if ((value >> i) & 1) bytes_[at_ / 8] = static_cast<char>(bytes_[at_ / 8] | (1 << (at_ % 8)));
    }
    return *this;
  }
  std::string Block() const {
    // The fields of every BC7 mode add up to 128 bits. A field of the wrong width is reported here
    // instead of showing up as puzzling colours later. EXPECT is used because ASSERT cannot appear
    // in a function that returns a value.
    EXPECT_EQ(at_, 128);
    return bytes_;
  }

 private:
  std::string bytes_ = std::string(16, '\0');
  // The next bit to write, counted from the start of the block.
  int at_ = 0;
};

// Each row runs through the four 2-bit indices, so texel i has index i % 4.
constexpr std::array<int, 16> kSpread = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
// Every two rows run through the eight 3-bit indices, so texel i has index i % 8.
constexpr std::array<int, 16> kEight = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};

// ---- Reading pictures ----

struct Px {
  // Ints rather than bytes, so that brace lists and arithmetic in the expectations need no casts.
  int r, g, b, a;
  bool operator==(const Px&) const = default;
};
// GoogleTest finds this by argument lookup and uses it in failure messages in place of a dump of
// the raw bytes.
void PrintTo(const Px& p, std::ostream* os) { *os << "rgba(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")"; }

Px At(const Image& image, uint32_t x, uint32_t y) {
  // Rows are packed without padding, four bytes a pixel. Widening y first keeps the product out of
  // 32-bit arithmetic. The coordinates are not checked.
  const uint8_t* p = image.bgra.data() + (size_t{y} * image.width + x) * 4;
  // Stored as B, G, R, A and returned as R, G, B, A.
  return {p[2], p[1], p[0], p[3]};
}

// The default limit is larger than the textures tested with it, so they come back at their own
// size without averaging.
Result Decode(const std::string& bytes, uint32_t maxSide = 1024) { return dds_image::DecodeMemory(bytes, maxSide); }

// The sixteen texels of a 4 x 4 texture, in rows.
std::vector<Px> Texels(const std::string& bytes) {
  // Decoded without shrinking, so each pixel is one texel. On a failure or an unexpected size the
  // result is empty, which is why callers assert a size of 16 before they index into it.
  Result r = Decode(bytes);
  EXPECT_EQ(r.status, Status::kOk);
  std::vector<Px> texels;
  if (r.status != Status::kOk || r.image.width != 4 || r.image.height != 4) return texels;
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 4; ++x) texels.push_back(At(r.image, x, y));
  }
  return texels;
}

// ---- Uncompressed ----

struct MaskedCase : test_support::NamedCase {
  std::string header;
  std::string texel;  // the one texel of a 1 x 1 texture
  Px expected;
};

class DdsMasked : public testing::TestWithParam<MaskedCase> {};

TEST_P(DdsMasked, ChannelsComeFromTheirMasks) {
  const MaskedCase& c = GetParam();
  std::string bytes = c.header + c.texel;
  // The Dx10Header cases are written as 4 x 4; both sides are set to 1 here so that the single
  // texel is all the data the header calls for.
  Set32(bytes, 12, 1);  // height
  Set32(bytes, 16, 1);  // width
  Result r = Decode(bytes);
  ASSERT_EQ(r.status, Status::kOk);
  ASSERT_EQ(r.image.width, 1u);
  ASSERT_EQ(r.image.height, 1u);
  EXPECT_EQ(At(r.image, 0, 0), c.expected);
}

// Masks apply to the texel read as a little-endian number, so red at 0xFF0000 is the third byte
// and the bytes in memory run B, G, R, A.
const std::array<uint32_t, 4> kArgb = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
// Here red is the lowest byte and memory runs R, G, B, A.
const std::array<uint32_t, 4> kAbgr = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};

// The 5:6:5 case traced: bytes 10 84 read as 0x8410, which splits into 16, 32 and 16. Then 16 *
// 255 / 31 = 131.6 rounds to 132 and 32 * 255 / 63 = 129.5 to 130. The sRGB formats expect the
// same bytes as the plain ones: no gamma conversion takes place.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdsMasked,
    testing::Values(
        MaskedCase{{"a8r8g8b8"}, MaskedHeader(1, 1, kRgb | kAlphaPixels, 32, kArgb), Bytes({0x33, 0x22, 0x11, 0x80}),
                   {0x11, 0x22, 0x33, 0x80}},
        // Without the alpha flag the fourth byte is padding.
        MaskedCase{{"x8r8g8b8"}, MaskedHeader(1, 1, kRgb, 32, kArgb), Bytes({0x33, 0x22, 0x11, 0x80}),
                   {0x11, 0x22, 0x33, 255}},
        MaskedCase{{"a8b8g8r8"}, MaskedHeader(1, 1, kRgb | kAlphaPixels, 32, kAbgr), Bytes({0x11, 0x22, 0x33, 0x80}),
                   {0x11, 0x22, 0x33, 0x80}},
        MaskedCase{{"x8b8g8r8"}, MaskedHeader(1, 1, kRgb, 32, {0xFF, 0xFF00, 0xFF0000, 0}),
                   Bytes({0x11, 0x22, 0x33, 0x80}), {0x11, 0x22, 0x33, 255}},
        MaskedCase{{"r8g8b8"}, MaskedHeader(1, 1, kRgb, 24, {0xFF0000, 0xFF00, 0xFF, 0}), Bytes({0x33, 0x22, 0x11}),
                   {0x11, 0x22, 0x33, 255}},
        // 5 and 6 bits widened to the full range: 16/31 and 32/63 of 255.
        MaskedCase{{"r5g6b5"}, MaskedHeader(1, 1, kRgb, 16, {0xF800, 0x07E0, 0x001F, 0}), Bytes({0x10, 0x84}),
                   {132, 130, 132, 255}},
        MaskedCase{{"dx10_r8g8b8a8"}, Dx10Header(28), Bytes({0x11, 0x22, 0x33, 0x80}), {0x11, 0x22, 0x33, 0x80}},
        MaskedCase{{"dx10_r8g8b8a8_srgb"}, Dx10Header(29), Bytes({0x11, 0x22, 0x33, 0x80}), {0x11, 0x22, 0x33, 0x80}},
        MaskedCase{{"dx10_b8g8r8a8"}, Dx10Header(87), Bytes({0x33, 0x22, 0x11, 0x80}), {0x11, 0x22, 0x33, 0x80}},
        MaskedCase{{"dx10_b8g8r8a8_srgb"}, Dx10Header(91), Bytes({0x33, 0x22, 0x11, 0x80}), {0x11, 0x22, 0x33, 0x80}},
        MaskedCase{{"dx10_b8g8r8x8"}, Dx10Header(88), Bytes({0x33, 0x22, 0x11, 0x80}), {0x11, 0x22, 0x33, 255}}),
    test_support::CaseName());

// ---- Block formats ----

// Red and blue end points (the first above the second: four colours) and
// the two colours a third and two thirds of the way between them.
const Px kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};
// Index 2 is (2 * c0 + c1) / 3 and index 3 is (c0 + 2 * c1) / 3, so with red first the channels
// are 170 and 85.
const Px kRedThird{170, 0, 85, 255}, kBlueThird{85, 0, 170, 255};

TEST(DdsBc1, FourColoursWhenTheFirstEndPointIsAbove) {
  std::vector<Px> texels = Texels(FourCcHeader("DXT1") + ColorBlock(0xF800, 0x001F, kSpread));
  ASSERT_EQ(texels.size(), 16u);
  // Each row holds the same four indices, so this also shows that all four index bytes are read.
  for (int i = 0; i < 16; i += 4) {
    EXPECT_EQ(texels[i], kRed);
    EXPECT_EQ(texels[i + 1], kBlue);
    EXPECT_EQ(texels[i + 2], kRedThird);
    EXPECT_EQ(texels[i + 3], kBlueThird);
  }
}

// The same two colours in the other order, 0x001F below 0xF800. Index 2 becomes the midpoint,
// 127.5 rounded up to 128, and index 3 has zero alpha as well as zero colour.
TEST(DdsBc1, ThreeColoursAndTransparentBlackOtherwise) {
  std::vector<Px> texels = Texels(FourCcHeader("DXT1") + ColorBlock(0x001F, 0xF800, kSpread));
  ASSERT_EQ(texels.size(), 16u);
  EXPECT_EQ(texels[0], kBlue);
  EXPECT_EQ(texels[1], kRed);
  EXPECT_EQ(texels[2], (Px{128, 0, 128, 255}));
  EXPECT_EQ(texels[3], (Px{0, 0, 0, 0}));
}

TEST(DdsBc2, FourBitAlphaAndAlwaysFourColours) {
  // Alpha nibbles of the first row 0, F, 8, 1; the rest F. The colour
  // block's end points would mean three colours in BC1; here they do not.
  std::string alpha = Bytes({0xF0, 0x18, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  // The low nibble of each byte is the earlier texel, so F0 gives 0 then F. A nibble widens by 17:
  // 8 becomes 136 and 1 becomes 17.
  std::vector<Px> texels = Texels(FourCcHeader("DXT3") + alpha + ColorBlock(0x001F, 0xF800, kSpread));
  ASSERT_EQ(texels.size(), 16u);
  EXPECT_EQ(texels[0], (Px{0, 0, 255, 0}));
  EXPECT_EQ(texels[1], (Px{255, 0, 0, 255}));
  EXPECT_EQ(texels[2], (Px{85, 0, 170, 136}));
  EXPECT_EQ(texels[3], (Px{170, 0, 85, 17}));
  // Texel 7 has the same colour index as texel 3 but lies in the second row, where the alpha
  // nibbles are F.
  EXPECT_EQ(texels[7], (Px{170, 0, 85, 255}));
}

TEST(DdsBc3, EightAlphaValuesOrSixAndTheEnds) {
  // Index 0 everywhere picks the white first end point, so only alpha varies between texels.
  std::string white = ColorBlock(0xFFFF, 0, {});
  // 255 above 0: six values between them, in sevenths.
  std::vector<Px> eight = Texels(FourCcHeader("DXT5") + ChannelBlock(255, 0, kEight) + white);
  ASSERT_EQ(eight.size(), 16u);
  // Listed by index, with the end points first. Index 2 is (6 * 255 + 0) / 7 = 218.6, rounded to
  // 219; index 7 is (0 * 6 + 255) / 7 = 36.4, rounded to 36.
  const int sevenths[8] = {255, 0, 219, 182, 146, 109, 73, 36};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(eight[i], (Px{255, 255, 255, sevenths[i]})) << i;
  // 0 not above 255: four values in fifths, then 0 and 255.
  std::vector<Px> six = Texels(FourCcHeader("DXT5") + ChannelBlock(0, 255, kEight) + white);
  ASSERT_EQ(six.size(), 16u);
  // Index 2 is (4 * 0 + 255) / 5 = 51, and each of the next three adds 51. Indices 6 and 7 are
  // constants and do not depend on the end points.
  const int fifths[8] = {0, 255, 51, 102, 153, 204, 0, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(six[i], (Px{255, 255, 255, fifths[i]})) << i;
}

TEST(DdsBc4, OneChannelShownGrey) {
  std::vector<Px> texels = Texels(FourCcHeader("ATI1") + ChannelBlock(200, 100, kEight));
  ASSERT_EQ(texels.size(), 16u);
  // Same sevenths as BC3 alpha, since 200 is above 100: index 2 is (6 * 200 + 100) / 7 = 185.7,
  // rounded to 186.
  const int values[8] = {200, 100, 186, 171, 157, 143, 129, 114};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(texels[i], (Px{values[i % 8], values[i % 8], values[i % 8], 255})) << i;
}

TEST(DdsBc5, RedAndGreenWithBlueZero) {
  // The red block comes first and stays at index 0, so red is 10 throughout while green moves from
  // 30 to 40. Had the two blocks been swapped, red would change instead.
  std::vector<Px> texels = Texels(FourCcHeader("ATI2") + ChannelBlock(10, 20, {}) + ChannelBlock(30, 40, kEight));
  ASSERT_EQ(texels.size(), 16u);
  EXPECT_EQ(texels[0], (Px{10, 30, 0, 255}));
  EXPECT_EQ(texels[1], (Px{10, 40, 0, 255}));
}

TEST(DdsBc7, Mode6) {
  // One subset, RGBA end points of 7 bits and a p-bit each, 4-bit indices
  // (the first texel's 3 bits).
  Bc7Bits bits;
  // The mode is the number of zero bits before the first one: six zeros and a one make mode 6.
  bits.Add(1 << 6, 7);
  for (uint32_t v : {100, 20, 0, 127, 50, 50, 127, 60}) bits.Add(v, 7);  // R0 R1 G0 G1 B0 B1 A0 A1
  // One p-bit for each end point, shared by its four channels as their lowest bit: R0 is 100 << 1
  // | 1 = 201 and R1 is 20 << 1 | 0 = 40.
  bits.Add(1, 1).Add(0, 1);                                                // p-bits
  // The first texel's index is stored without its top bit, which is taken as zero, hence 3 bits.
  // Index 15 gives texel 1 the second end point in full.
  bits.Add(0, 3).Add(15, 4).Add(8, 4);
  for (int i = 3; i < 16; ++i) bits.Add(0, 4);
  std::vector<Px> texels = Texels(Dx10Header(98) + bits.Block());
  ASSERT_EQ(texels.size(), 16u);
  // End points (v << 1 | p): (201, 1, 101, 255) and (40, 254, 100, 120);
  // index 8 weighs the second by 34/64: (30 * e0 + 34 * e1 + 32) >> 6.
  EXPECT_EQ(texels[0], (Px{201, 1, 101, 255}));
  EXPECT_EQ(texels[1], (Px{40, 254, 100, 120}));
  // Red traced: (30 * 201 + 34 * 40 + 32) >> 6 = 7422 >> 6 = 115. The shift rounds down once the
  // 32 is added.
  EXPECT_EQ(texels[2], (Px{115, 135, 100, 183}));
  EXPECT_EQ(texels[15], (Px{201, 1, 101, 255}));
}

TEST(DdsBc7, Mode1TwoSubsetsWithSharedPBits) {
  // Shape 18: texels 8, 12, 13 and 14 are the second subset, whose index
  // stored a bit shorter is texel 8's (as is texel 0's of the first).
  Bc7Bits bits;
  // A zero and a one select mode 1; the 6 bits after it are the shape, which assigns texels to
  // subsets.
  bits.Add(1 << 1, 2).Add(18, 6);
  for (uint32_t v : {63, 0, 0, 0}) bits.Add(v, 6);  // R of subset 0's ends, then subset 1's
  for (uint32_t v : {0, 0, 63, 0}) bits.Add(v, 6);  // G
  for (uint32_t v : {0, 0, 0, 32}) bits.Add(v, 6);  // B
  // Both ends of a subset share its p-bit. In subset 0, 63 becomes 127 and then 255 at 8 bits, and
  // 0 becomes 1 and then 2. In subset 1, 63 becomes 126 and then 253, and 32 becomes 64 and then
  // 129.
  bits.Add(1, 1).Add(0, 1);                         // one p-bit a subset
  // The entries at 0 and 8 are stored in 2 bits and so must stay below 4; a larger value would
  // lose its top bit in Add.
  std::array<int, 16> indices = {0, 0, 0, 4, 0, 0, 0, 7, 3, 0, 0, 0, 0, 0, 7, 7};
  for (int i = 0; i < 16; ++i) bits.Add(indices[i], i == 0 || i == 8 ? 2 : 3);
  std::vector<Px> texels = Texels(Dx10Header(98) + bits.Block());
  ASSERT_EQ(texels.size(), 16u);
  // Subset 0: (255, 2, 2) to (2, 2, 2); subset 1: (0, 253, 0) to (0, 0, 129).
  EXPECT_EQ(texels[0], (Px{255, 2, 2, 255}));
  // Index 4: (27 * 255 + 37 * 2 + 32) >> 6 = 6991 >> 6 = 109.
  EXPECT_EQ(texels[3], (Px{109, 2, 2, 255}));  // weight 37
  EXPECT_EQ(texels[7], (Px{2, 2, 2, 255}));
  // Index 3: green is (37 * 253 + 32) >> 6 = 146 and blue (27 * 129 + 32) >> 6 = 54.
  EXPECT_EQ(texels[8], (Px{0, 146, 54, 255}));  // weight 27
  EXPECT_EQ(texels[9], (Px{255, 2, 2, 255}));
  EXPECT_EQ(texels[12], (Px{0, 253, 0, 255}));
  // Texels 14 and 15 both have index 7 but belong to different subsets, so a wrong shape table
  // entry shows here.
  EXPECT_EQ(texels[14], (Px{0, 0, 129, 255}));
  EXPECT_EQ(texels[15], (Px{2, 2, 2, 255}));
}

TEST(DdsBc7, Mode5RotationSwapsAlphaIntoAColour) {
  // Colour and alpha indexed apart; rotation 1 swaps alpha and red after.
  Bc7Bits bits;
  // Five zeros and a one are mode 5; the next 2 bits are the rotation.
  bits.Add(1 << 5, 6).Add(1, 2);
  for (uint32_t v : {127, 0, 0, 0, 0, 0}) bits.Add(v, 7);  // R0 R1 G0 G1 B0 B1
  // Alpha end points have the full 8 bits in this mode, so they are used without widening.
  bits.Add(10, 8).Add(250, 8);                             // A0 A1
  // All colour indices come before the alpha indices, and each set stores its first index one bit
  // shorter.
  for (int i = 0; i < 16; ++i) bits.Add(0, i == 0 ? 1 : 2);
  // The texels not listed are zero and take the first alpha end point.
  std::array<int, 16> alpha = {0, 3, 1};
  for (int i = 0; i < 16; ++i) bits.Add(alpha[i], i == 0 ? 1 : 2);
  std::vector<Px> texels = Texels(Dx10Header(98) + bits.Block());
  ASSERT_EQ(texels.size(), 16u);
  // Before the swap: red 255, alpha 10, 250 and (43 * 10 + 21 * 250 + 32) >> 6.
  EXPECT_EQ(texels[0], (Px{10, 0, 0, 255}));
  EXPECT_EQ(texels[1], (Px{250, 0, 0, 255}));
  // (43 * 10 + 21 * 250 + 32) >> 6 = 5712 >> 6 = 89, which ends up in red; the red of 255 has
  // become the alpha.
  EXPECT_EQ(texels[2], (Px{89, 0, 0, 255}));
}

TEST(DdsBc7, ABlockWithoutAModeIsTransparentBlack) {
  // The first byte holds no set bit, so there is no mode to be found. The texture still decodes
  // with kOk; just this block turns transparent.
  std::vector<Px> texels = Texels(Dx10Header(98) + std::string(16, '\0'));
  ASSERT_EQ(texels.size(), 16u);
  for (const Px& p : texels) EXPECT_EQ(p, (Px{0, 0, 0, 0}));
}

// One block under each header that names its format: the same texels.
struct AliasCase : test_support::NamedCase {
  std::string header, block, canonical;  // canonical: the same block under its usual header
};

class DdsAliases : public testing::TestWithParam<AliasCase> {};

// Compares two decodes rather than fixed colours; the colours under the usual headers are checked
// by the tests of each format.
TEST_P(DdsAliases, DecodeAlike) {
  const AliasCase& c = GetParam();
  std::vector<Px> expected = Texels(c.canonical + c.block);
  // Needed before the comparison: Texels returns an empty list on failure, and two failures would
  // compare equal.
  ASSERT_EQ(expected.size(), 16u);
  EXPECT_EQ(Texels(c.header + c.block), expected);
}

const std::string kColors = ColorBlock(0xF800, 0x001F, kSpread);
// Built from kColors, so it must stay below it: constants in one file are initialised in order.
// The 16 bytes serve as BC2, BC3 and BC7 alike; as BC7 the first byte, 255, has its lowest bit set
// and selects mode 0.
const std::string kAlphaAndColors = ChannelBlock(255, 0, kEight) + kColors;
// The two halves differ, so red and green cannot be exchanged unnoticed. The BC4 cases take the
// first 8 bytes.
const std::string kTwoChannels = ChannelBlock(10, 20, kEight) + ChannelBlock(200, 30, kEight);

INSTANTIATE_TEST_SUITE_P(
    Cases, DdsAliases,
    testing::Values(AliasCase{{"bc1_dx10"}, Dx10Header(71), kColors, FourCcHeader("DXT1")},
                    AliasCase{{"bc1_srgb"}, Dx10Header(72), kColors, FourCcHeader("DXT1")},
                    AliasCase{{"dxt2"}, FourCcHeader("DXT2"), kAlphaAndColors, FourCcHeader("DXT3")},
                    AliasCase{{"bc2_dx10"}, Dx10Header(74), kAlphaAndColors, FourCcHeader("DXT3")},
                    AliasCase{{"dxt4"}, FourCcHeader("DXT4"), kAlphaAndColors, FourCcHeader("DXT5")},
                    AliasCase{{"bc3_dx10"}, Dx10Header(77), kAlphaAndColors, FourCcHeader("DXT5")},
                    AliasCase{{"bc4u"}, FourCcHeader("BC4U"), kTwoChannels.substr(0, 8), FourCcHeader("ATI1")},
                    AliasCase{{"bc4_dx10"}, Dx10Header(80), kTwoChannels.substr(0, 8), FourCcHeader("ATI1")},
                    AliasCase{{"bc5u"}, FourCcHeader("BC5U"), kTwoChannels, FourCcHeader("ATI2")},
                    AliasCase{{"bc5_dx10"}, Dx10Header(83), kTwoChannels, FourCcHeader("ATI2")},
                    AliasCase{{"bc7_srgb"}, Dx10Header(99), kAlphaAndColors, Dx10Header(98)}),
    test_support::CaseName());

// ---- Size: the level read and the averaging ----

// 64 x 64 with four levels, each flat in a colour of its own.
std::string FourLevels() {
  // The levels have sides 64, 32, 16 and 8 and follow each other from the largest down.
  std::string bytes = FourCcHeader("DXT1", 64, 64, 4);
  const uint32_t colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  for (int level = 0; level < 4; ++level) {
    // A level is 16, 8, 4 and 2 blocks a side, which makes 2048, 512, 128 and 32 bytes at 8 bytes
    // a block.
    int blocks = (16 >> level) * (16 >> level);
    for (int b = 0; b < blocks; ++b) bytes += FlatColor(colors[level]);
  }
  return bytes;
}

struct LevelCase : test_support::NamedCase {
  // The limit passed to the decoder; the output may be smaller, as it is not enlarged.
  uint32_t maxSide;
  uint32_t side;  // of the output
  Px color;       // of the level read
};

class DdsLevels : public testing::TestWithParam<LevelCase> {};

// Since each level has its own flat colour, the colour of the output tells which level was read,
// even after averaging.
TEST_P(DdsLevels, TheSmallestLevelAtLeastAsLargeIsRead) {
  const LevelCase& c = GetParam();
  Result r = Decode(FourLevels(), c.maxSide);
  ASSERT_EQ(r.status, Status::kOk);
  // The source size is that of the top level, whichever level was read.
  EXPECT_EQ(r.sourceWidth, 64u);
  EXPECT_EQ(r.sourceHeight, 64u);
  ASSERT_EQ(r.image.width, c.side);
  ASSERT_EQ(r.image.height, c.side);
  ASSERT_EQ(r.image.bgra.size(), size_t{c.side} * c.side * 4);
  for (uint32_t y = 0; y < c.side; ++y) {
    for (uint32_t x = 0; x < c.side; ++x) ASSERT_EQ(At(r.image, x, y), c.color) << x << "," << y;
  }
}

const Px kGreen{0, 255, 0, 255}, kWhite{255, 255, 255, 255};

// The limits sit on both sides of each step: 32 reads the second level as it is, while 33 needs
// the top level because 32 texels would have to be enlarged.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdsLevels,
    testing::Values(LevelCase{{"never_enlarged"}, 1000, 64, kRed}, LevelCase{{"top_exactly"}, 64, 64, kRed},
                    LevelCase{{"top_shrunk"}, 33, 33, kRed}, LevelCase{{"second_exactly"}, 32, 32, kGreen},
                    LevelCase{{"second_shrunk"}, 17, 17, kGreen}, LevelCase{{"third"}, 16, 16, kBlue},
                    LevelCase{{"last"}, 8, 8, kWhite}, LevelCase{{"last_shrunk"}, 3, 3, kWhite},
                    LevelCase{{"one_pixel"}, 1, 1, kWhite}),
    test_support::CaseName());

// The first four numbers go into the header and the call, the last three are the expected plan.
struct PlanCase : test_support::NamedCase {
  uint32_t width, height, levels, maxSide;
  uint32_t level, outWidth, outHeight;
};

class DdsPlan : public testing::TestWithParam<PlanCase> {};

TEST_P(DdsPlan, KeepsTheAspect) {
  const PlanCase& c = GetParam();
  // Filled in directly, without any bytes to parse, so sides of 2048 cost nothing. The qualified
  // name is needed because Header alone is the function above.
  dds_image::Header header;
  header.format = dds_image::Format::kBc3;
  header.width = c.width;
  header.height = c.height;
  header.levels = c.levels;
  dds_image::Plan plan = dds_image::PlanDecode(header, c.maxSide);
  EXPECT_EQ(plan.level, c.level);
  EXPECT_EQ(plan.width, c.outWidth);
  EXPECT_EQ(plan.height, c.outHeight);
  uint64_t skipped = 0;
  for (uint32_t level = 0; level < plan.level; ++level) skipped += dds_image::LevelBytes(header, level);
  // skip counts texel bytes only, from the end of the header to the chosen level; for level 0 the
  // loop does not run and it must be 0.
  EXPECT_EQ(plan.skip, skipped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DdsPlan,
    testing::Values(PlanCase{{"wide_chain"}, 2048, 1024, 12, 256, 3, 256, 128},
                    PlanCase{{"tall_chain"}, 1024, 2048, 12, 1024, 1, 512, 1024},
                    PlanCase{{"no_chain"}, 2048, 2048, 1, 256, 0, 256, 256},
                    // A thin strip keeps a row; the aspect is the top level's.
                    PlanCase{{"strip"}, 1000, 3, 1, 256, 0, 256, 1},
                    PlanCase{{"odd_sides"}, 1023, 511, 10, 300, 1, 300, 150}),
    test_support::CaseName());

TEST(DdsShrink, EachPixelIsTheMeanOfTheTexelsItCovers) {
  // 3 x 2 into 2 x 1: the first output pixel covers columns 0 and 1, the
  // second column 2, both rows.
  std::string bytes = MaskedHeader(3, 2, kRgb | kAlphaPixels, 32, kArgb);
  for (int y = 0; y < 2; ++y) {
    // Blue counts 0, 10, 20 in the first row and 30, 40, 50 in the second; alpha depends on the
    // column alone.
    for (int x = 0; x < 3; ++x) bytes += Bytes({10 * (x + 3 * y), 100, 200, 50 * x});  // B G R A
  }
  Result r = Decode(bytes, 2);
  ASSERT_EQ(r.status, Status::kOk);
  ASSERT_EQ(r.image.width, 2u);
  ASSERT_EQ(r.image.height, 1u);
  // Blue is (0 + 10 + 30 + 40) / 4 = 20 and alpha (0 + 50 + 0 + 50) / 4 = 25. It is a plain mean:
  // weighting blue by alpha would give 25 instead of 20.
  EXPECT_EQ(At(r.image, 0, 0), (Px{200, 100, 20, 25}));
  // One column, two texels: blue (20 + 50) / 2 = 35.
  EXPECT_EQ(At(r.image, 1, 0), (Px{200, 100, 35, 100}));
}

TEST(DdsShrink, BlockRowsLandInTheirOutputRows) {
  // 8 x 8 of four flat blocks into 2 x 2: one pixel a block.
  std::string bytes = FourCcHeader("DXT1", 8, 8) + FlatColor(0xF800) + FlatColor(0x07E0) + FlatColor(0x001F) +
                      FlatColor(0xFFFF);
  // Each output pixel covers exactly one 4 x 4 block, so the four colours stay pure unless a block
  // lands in the wrong place.
  Result r = Decode(bytes, 2);
  ASSERT_EQ(r.status, Status::kOk);
  ASSERT_EQ(r.image.width, 2u);
  ASSERT_EQ(r.image.height, 2u);
  EXPECT_EQ(At(r.image, 0, 0), kRed);
  EXPECT_EQ(At(r.image, 1, 0), kGreen);
  EXPECT_EQ(At(r.image, 0, 1), kBlue);
  EXPECT_EQ(At(r.image, 1, 1), kWhite);
}

TEST(DdsShrink, SidesThatAreNoMultipleOfFourReadOnlyTheirTexels) {
  // 5 x 6 in 2 x 2 blocks: every texel inside the sides red, every one
  // beyond them (the right blocks' last three columns, the bottom blocks'
  // last two rows) blue. No blue may reach the picture.
  auto block = [](std::array<int, 16> blueWhere) { return ColorBlock(0xF800, 0x001F, blueWhere); };
  // Sides are rounded up to whole blocks: 5 x 6 takes two across and two down, stored row by row.
  // Index 1 marks a blue texel.
  std::string bytes = FourCcHeader("DXT1", 5, 6) + block({}) +
                      block({0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1}) +
                      block({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}) +
                      block({0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  // 6 copies the texels as they are; 3 goes through the averaging, where a blue texel taken in
  // would tint the red.
  for (uint32_t maxSide : {6u, 3u}) {
    Result r = Decode(bytes, maxSide);
    ASSERT_EQ(r.status, Status::kOk);
    ASSERT_EQ(r.image.height, maxSide);
    // 5 * 3 / 6 = 2.5 is rounded up to 3.
    ASSERT_EQ(r.image.width, maxSide == 6 ? 5u : 3u);
    for (uint32_t y = 0; y < r.image.height; ++y) {
      for (uint32_t x = 0; x < r.image.width; ++x) {
        EXPECT_EQ(At(r.image, x, y), kRed) << maxSide << ": " << x << "," << y;
      }
    }
  }
}

// ---- The stream ----

// Hands out at most a few bytes a call.
class Trickle : public dds_image::ByteSource {
 public:
  explicit Trickle(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t Read(uint8_t* out, size_t n) override {
    // Five bytes at most, so a request for 128 takes 26 calls and the decoder has to keep asking.
    // at_ cannot pass the end, so the subtraction does not wrap; at the end the result is 0.
    size_t take = std::min({n, size_t{5}, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, take, out);
    at_ += take;
    return take;
  }
  // The number of bytes handed out so far, which shows how far the decoder has read.
  size_t at() const { return at_; }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

TEST(DdsStream, ReadsInPiecesAndNoFurtherThanTheLevel) {
  std::string bytes = FourLevels();
  Trickle source(bytes + "trailing bytes of another entry");
  // The entry size leaves out the trailing text, as for an entry that others follow in the same
  // stream.
  Result r = dds_image::Decode(source, bytes.size(), 16);
  ASSERT_EQ(r.status, Status::kOk);
  EXPECT_EQ(At(r.image, 0, 0), kBlue);
  // Header, levels 0 and 1 passed over, level 2 read; level 3 never.
  EXPECT_EQ(source.at(), 128u + 16 * 16 * 8 + 8 * 8 * 8 + 4 * 4 * 8);
}

TEST(DdsStream, EveryOutputByteIsWritten) {
  std::string masked = MaskedHeader(7, 5, kRgb | kAlphaPixels, 32, kArgb) + std::string(7 * 5 * 4, '\x5A');
  // 13 x 9 rounds up to 4 x 3 blocks of 16 bytes.
  std::string blocks = FourCcHeader("DXT5", 13, 9) + std::string(4 * 3 * 16, '\x33');
  for (const std::string* bytes : {&masked, &blocks}) {
    // From a single pixel up to 13, the longest side of the two; the 7 x 5 texture is not enlarged
    // by it.
    for (uint32_t maxSide : {1u, 3u, 4u, 6u, 13u}) {
      // Reading uses a source up, so each run gets its own over the same bytes.
      dds_image::MemorySource zeros(*bytes), ones(*bytes);
      Result a = dds_image::Decode(zeros, bytes->size(), maxSide, 0x00);
      // The two runs differ only in the last argument, so equal pictures show that its value
      // leaves no trace in the output.
      Result b = dds_image::Decode(ones, bytes->size(), maxSide, 0xFF);
      ASSERT_EQ(a.status, Status::kOk);
      EXPECT_EQ(a.image.bgra, b.image.bgra) << maxSide;
    }
  }
}

// ---- Headers that lie ----

struct HostileCase : test_support::NamedCase {
  std::string bytes;
  Status status;
  // Set where the size claimed for the entry should differ from the bytes the stream really gives.
  uint64_t entrySize = 0;  // 0: the bytes' size
};

class DdsHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(DdsHostile, FailsWithoutAPicture) {
  const HostileCase& c = GetParam();
  dds_image::MemorySource source(c.bytes);
  Result r = dds_image::Decode(source, c.entrySize ? c.entrySize : c.bytes.size(), 256);
  EXPECT_EQ(r.status, c.status);
  // On any status but kOk in these cases the picture must be empty, with no half-decoded rows left
  // in it.
  EXPECT_EQ(r.image.width, 0u);
  EXPECT_TRUE(r.image.bgra.empty());
}

// Takes the string by value, so shared constants such as kBc1 stay as they are and calls can be
// nested to patch several fields.
std::string With(std::string bytes, size_t at, uint32_t value) {
  Set32(bytes, at, value);
  return bytes;
}

// 8 x 8 is four blocks of 8 bytes: 160 bytes in all, exactly what the header calls for, so each
// case below breaks one thing.
const std::string kBc1 = FourCcHeader("DXT1", 8, 8) + std::string(4 * 8, '\0');

// kDamaged is for headers that contradict themselves or their data, kNotDecoded for textures of a
// kind or size that is not supported. With four levels kBc1 would need 32 + 8 + 8 + 8 = 56 bytes
// and has 32; a fifth level cannot exist, as 8 halves to 1 in three steps.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdsHostile,
    testing::Values(
        HostileCase{{"empty"}, "", Status::kNotDds},
        HostileCase{{"magic_only_in_part"}, "DDS", Status::kNotDds},
        HostileCase{{"other_magic"}, "DDT " + kBc1.substr(4), Status::kNotDds},
        HostileCase{{"header_cut_off"}, kBc1.substr(0, 100), Status::kDamaged},
        HostileCase{{"header_size_wrong"}, With(kBc1, 4, 0), Status::kDamaged},
        HostileCase{{"pixel_format_size_wrong"}, With(kBc1, 76, 0), Status::kDamaged},
        HostileCase{{"zero_width"}, With(kBc1, 16, 0), Status::kDamaged},
        HostileCase{{"zero_height"}, With(kBc1, 12, 0), Status::kDamaged},
        HostileCase{{"too_wide"}, With(kBc1, 16, 8193), Status::kNotDecoded},
        HostileCase{{"huge_sides"}, With(With(kBc1, 12, 0xFFFFFFFF), 16, 0xFFFFFFFF), Status::kNotDecoded},
        // The largest sides allowed, stated by 128 bytes.
        HostileCase{{"largest_sides_without_data"}, With(With(kBc1, 12, 8192), 16, 8192), Status::kDamaged},
        HostileCase{{"more_levels_than_the_sides_have"}, With(kBc1, 28, 5), Status::kDamaged},
        HostileCase{{"huge_level_count"}, With(kBc1, 28, 0xFFFFFFFF), Status::kDamaged},
        HostileCase{{"levels_past_the_entry"}, With(kBc1, 28, 4), Status::kDamaged},
        HostileCase{{"top_level_one_byte_short"}, kBc1.substr(0, kBc1.size() - 1), Status::kDamaged},
        // The entry claims more than the stream gives: cut short on the way.
        HostileCase{{"stream_ends_early"}, kBc1.substr(0, 140), Status::kDamaged, kBc1.size()},
        HostileCase{{"entry_smaller_than_its_bytes"}, kBc1, Status::kDamaged, kBc1.size() - 8},
        HostileCase{{"dx10_header_cut_off"}, FourCcHeader("DX10") + std::string(10, '\0'), Status::kDamaged},
        HostileCase{{"dx10_no_array"}, Dx10Header(98, 4, 4, 0, 3, 0) + std::string(16, '\0'), Status::kDamaged},
        HostileCase{{"dx10_float"}, Dx10Header(10) + std::string(128, '\0'), Status::kNotDecoded},
        HostileCase{{"dx10_bc6h"}, Dx10Header(95) + std::string(16, '\0'), Status::kNotDecoded},
        HostileCase{{"dx10_bc4_signed"}, Dx10Header(81) + std::string(8, '\0'), Status::kNotDecoded},
        HostileCase{{"dx10_volume"}, Dx10Header(98, 4, 4, 0, 4) + std::string(16, '\0'), Status::kNotDecoded},
        HostileCase{{"unknown_four_cc"}, FourCcHeader("DXT9") + std::string(16, '\0'), Status::kNotDecoded},
        HostileCase{{"d3d_format_number"}, With(FourCcHeader("DXT1"), 84, 113) + std::string(128, '\0'),
                    Status::kNotDecoded},
        HostileCase{{"luminance"}, MaskedHeader(4, 4, kLuminance, 8, {0xFF, 0, 0, 0}) + std::string(16, '\0'),
                    Status::kNotDecoded},
        HostileCase{{"eight_bits"}, MaskedHeader(4, 4, kRgb, 8, {0xE0, 0x1C, 0x03, 0}) + std::string(16, '\0'),
                    Status::kNotDecoded},
        HostileCase{{"mask_with_a_gap"}, MaskedHeader(4, 4, kRgb, 32, {0xFF00FF, 0xFF00, 0, 0}) + std::string(64, '\0'),
                    Status::kNotDecoded},
        HostileCase{{"mask_beyond_the_texel"}, MaskedHeader(4, 4, kRgb, 16, {0xFF0000, 0xFF00, 0xFF, 0}) +
                                                   std::string(32, '\0'),
                    Status::kNotDecoded},
        HostileCase{{"volume"}, With(With(kBc1, 112, 0x200000), 24, 2), Status::kNotDecoded}),
    test_support::CaseName());

TEST(DdsHostile, TheSizeOfATextureNotDecodedIsStillTold) {
  // Sixteen bytes are far too few for 640 x 480, yet kNotDecoded is expected and not kDamaged: the
  // format is judged before the amount of data.
  Result r = Decode(Dx10Header(95, 640, 480) + std::string(16, '\0'));
  EXPECT_EQ(r.status, Status::kNotDecoded);
  EXPECT_EQ(r.sourceWidth, 640u);
  EXPECT_EQ(r.sourceHeight, 480u);
}

}  // namespace
