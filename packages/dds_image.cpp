#include "packages/dds_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace dds_image {
namespace {

uint32_t U32(const uint8_t* b) {
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

constexpr uint32_t FourCc(const char (&c)[5]) {
  return static_cast<uint8_t>(c[0]) | static_cast<uint8_t>(c[1]) << 8 | static_cast<uint8_t>(c[2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(c[3])) << 24;
}

// Offsets of the header's fields from the start of the file (after the magic).
constexpr size_t kSizeField = 4, kHeightField = 12, kWidthField = 16, kDepthField = 24, kMipCountField = 28;
constexpr size_t kPixelFormatSizeField = 76, kPixelFormatFlagsField = 80, kFourCcField = 84, kBitCountField = 88,
                 kMasksField = 92, kCaps2Field = 112;
constexpr size_t kDxgiFormatField = 128, kDimensionField = 132, kArraySizeField = 140;

constexpr uint32_t kMagic = FourCc("DDS ");
constexpr uint32_t kAlphaPixels = 0x1, kHasFourCc = 0x4, kRgb = 0x40;
constexpr uint32_t kCaps2Volume = 0x200000;
constexpr uint32_t kDimension1d = 2, kDimension2d = 3;

bool IsBlockFormat(Format format) { return format != Format::kMasked && format != Format::kNone; }

uint32_t BlockBytes(Format format) { return format == Format::kBc1 || format == Format::kBc4 ? 8 : 16; }

uint32_t LevelSide(uint32_t side, uint32_t level) { return level >= 32 ? 1 : std::max(1u, side >> level); }

void SetMasks(Header* header, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  header->format = Format::kMasked;
  header->bitsPerPixel = bits;
  header->masks[0] = r;
  header->masks[1] = g;
  header->masks[2] = b;
  header->masks[3] = a;
}

// The formats of the DX10 header read here; typeless and sRGB forms are
// read as their plain form (the texels are the same bytes). False for every
// other format.
bool FromDxgi(uint32_t dxgi, Header* header) {
  switch (dxgi) {
    case 27: case 28: case 29:  // R8G8B8A8
      SetMasks(header, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u);
      return true;
    case 87: case 90: case 91:  // B8G8R8A8
      SetMasks(header, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
      return true;
    case 88: case 92: case 93:  // B8G8R8X8
      SetMasks(header, 32, 0xFF0000, 0xFF00, 0xFF, 0);
      return true;
    case 85:  // B5G6R5
      SetMasks(header, 16, 0xF800, 0x07E0, 0x001F, 0);
      return true;
    case 86:  // B5G5R5A1
      SetMasks(header, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
      return true;
    case 115:  // B4G4R4A4
      SetMasks(header, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
      return true;
    case 70: case 71: case 72: header->format = Format::kBc1; return true;
    case 73: case 74: case 75: header->format = Format::kBc2; return true;
    case 76: case 77: case 78: header->format = Format::kBc3; return true;
    case 79: case 80: header->format = Format::kBc4; return true;  // not 81, the signed form
    case 82: case 83: header->format = Format::kBc5; return true;  // not 84
    case 97: case 98: case 99: header->format = Format::kBc7; return true;
    default: return false;
  }
}

bool FromFourCc(uint32_t fourCc, Header* header) {
  if (fourCc == FourCc("DXT1")) {
    header->format = Format::kBc1;
  } else if (fourCc == FourCc("DXT2") || fourCc == FourCc("DXT3")) {
    header->format = Format::kBc2;
  } else if (fourCc == FourCc("DXT4") || fourCc == FourCc("DXT5")) {
    header->format = Format::kBc3;
  } else if (fourCc == FourCc("ATI1") || fourCc == FourCc("BC4U")) {
    header->format = Format::kBc4;
  } else if (fourCc == FourCc("ATI2") || fourCc == FourCc("BC5U")) {
    header->format = Format::kBc5;
  } else {
    return false;
  }
  return true;
}

// Masks that can be read: one run of set bits each, inside the pixel, and
// some colour among them.
bool MasksReadable(const Header& header) {
  if (header.bitsPerPixel != 16 && header.bitsPerPixel != 24 && header.bitsPerPixel != 32) return false;
  for (uint32_t mask : header.masks) {
    if (mask == 0) continue;
    if (header.bitsPerPixel < 32 && (mask >> header.bitsPerPixel) != 0) return false;
    uint32_t run = mask >> std::countr_zero(mask);
    if ((run & (run + 1)) != 0) return false;
  }
  return (header.masks[0] | header.masks[1] | header.masks[2]) != 0;
}

// ---- Writing texels: 4 bytes each, B, G, R, A. ----

void Put(uint8_t* p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  p[0] = static_cast<uint8_t>(b);
  p[1] = static_cast<uint8_t>(g);
  p[2] = static_cast<uint8_t>(r);
  p[3] = static_cast<uint8_t>(a);
}

// The colour half of BC1, BC2 and BC3: two RGB 5:6:5 end points and a
// 2-bit index a texel. BC1 with the first end point not above the second
// has three colours and transparent black; BC2 and BC3 always have four.
void ColorBlock(const uint8_t* block, bool oneBitAlpha, uint8_t* dst, size_t stride) {
  uint32_t c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
  uint32_t ends[2][3];  // R, G, B of each end point, widened to 8 bits
  for (int e = 0; e < 2; ++e) {
    uint32_t c = e == 0 ? c0 : c1;
    uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    ends[e][0] = (r << 3) | (r >> 2);
    ends[e][1] = (g << 2) | (g >> 4);
    ends[e][2] = (b << 3) | (b >> 2);
  }
  uint8_t palette[4][4];
  Put(palette[0], ends[0][0], ends[0][1], ends[0][2], 255);
  Put(palette[1], ends[1][0], ends[1][1], ends[1][2], 255);
  uint32_t mix[2][3];
  if (!oneBitAlpha || c0 > c1) {
    for (int ch = 0; ch < 3; ++ch) {
      mix[0][ch] = (2 * ends[0][ch] + ends[1][ch] + 1) / 3;
      mix[1][ch] = (ends[0][ch] + 2 * ends[1][ch] + 1) / 3;
    }
    Put(palette[2], mix[0][0], mix[0][1], mix[0][2], 255);
    Put(palette[3], mix[1][0], mix[1][1], mix[1][2], 255);
  } else {
    for (int ch = 0; ch < 3; ++ch) mix[0][ch] = (ends[0][ch] + ends[1][ch] + 1) / 2;
    Put(palette[2], mix[0][0], mix[0][1], mix[0][2], 255);
    Put(palette[3], 0, 0, 0, 0);
  }
  uint32_t indices = U32(block + 4);
  for (int y = 0; y < 4; ++y) {
    uint8_t* row = dst + y * stride;
    for (int x = 0; x < 4; ++x, indices >>= 2) std::memcpy(row + 4 * x, palette[indices & 3], 4);
  }
}

// The 8-byte block of BC3's alpha, BC4 and BC5: two 8-bit end points and a
// 3-bit index a texel; six values between them, or four and then 0 and 255
// when the first is not above the second. Writes byte `channel` of each texel.
void ChannelBlock(const uint8_t* block, uint8_t* dst, size_t stride, int channel) {
  uint32_t a0 = block[0], a1 = block[1];
  uint8_t values[8];
  values[0] = static_cast<uint8_t>(a0);
  values[1] = static_cast<uint8_t>(a1);
  if (a0 > a1) {
    for (uint32_t i = 1; i < 7; ++i) values[i + 1] = static_cast<uint8_t>(((7 - i) * a0 + i * a1 + 3) / 7);
  } else {
    for (uint32_t i = 1; i < 5; ++i) values[i + 1] = static_cast<uint8_t>(((5 - i) * a0 + i * a1 + 2) / 5);
    values[6] = 0;
    values[7] = 255;
  }
  uint64_t indices = 0;
  for (int i = 7; i >= 2; --i) indices = indices << 8 | block[i];
  for (int y = 0; y < 4; ++y) {
    uint8_t* row = dst + y * stride;
    for (int x = 0; x < 4; ++x, indices >>= 3) row[4 * x + channel] = values[indices & 7];
  }
}

void Bc1Block(const uint8_t* block, uint8_t* dst, size_t stride) { ColorBlock(block, true, dst, stride); }

void Bc2Block(const uint8_t* block, uint8_t* dst, size_t stride) {
  ColorBlock(block + 8, false, dst, stride);
  for (int y = 0; y < 4; ++y) {
    uint32_t nibbles = block[2 * y] | block[2 * y + 1] << 8;
    uint8_t* row = dst + y * stride;
    for (int x = 0; x < 4; ++x, nibbles >>= 4) row[4 * x + 3] = static_cast<uint8_t>((nibbles & 0xF) * 17);
  }
}

void Bc3Block(const uint8_t* block, uint8_t* dst, size_t stride) {
  ColorBlock(block + 8, false, dst, stride);
  ChannelBlock(block, dst, stride, 3);
}

void Bc4Block(const uint8_t* block, uint8_t* dst, size_t stride) {
  ChannelBlock(block, dst, stride, 2);
  for (int y = 0; y < 4; ++y) {
    uint8_t* row = dst + y * stride;
    for (int x = 0; x < 4; ++x) {
      row[4 * x] = row[4 * x + 1] = row[4 * x + 2];
      row[4 * x + 3] = 255;
    }
  }
}

// Two channels; shown as they are stored (red and green, blue 0) rather
// than rebuilt into a normal's third axis: the same texture looks the same
// here as in any image viewer, whatever its two channels hold.
void Bc5Block(const uint8_t* block, uint8_t* dst, size_t stride) {
  ChannelBlock(block, dst, stride, 2);
  ChannelBlock(block + 8, dst, stride, 1);
  for (int y = 0; y < 4; ++y) {
    uint8_t* row = dst + y * stride;
    for (int x = 0; x < 4; ++x) {
      row[4 * x] = 0;
      row[4 * x + 3] = 255;
    }
  }
}

// ---- BC7 ----

// The shapes of two and three subsets: bit i (two bits 2i) gives texel i's
// subset, texels in rows from the top left.
constexpr uint16_t kTwoSubsets[64] = {
    0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80,
    0xC800, 0xFFEC, 0xFE80, 0xE800, 0xFFE8, 0xFF00, 0xFFF0, 0xF000,
    0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310, 0x3100, 0x8CCE,
    0x088C, 0x3110, 0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C,
    0xAAAA, 0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696, 0xA55A,
    0x73CE, 0x13C8, 0x324C, 0x3BDC, 0x6996, 0xC33C, 0x9966, 0x0660,
    0x0272, 0x04E4, 0x4E40, 0x2720, 0xC936, 0x936C, 0x39C6, 0x639C,
    0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22,
};
constexpr uint32_t kThreeSubsets[64] = {
    0xAA685050, 0x6A5A5040, 0x5A5A4200, 0x5450A0A8, 0xA5A50000, 0xA0A05050, 0x5555A0A0, 0x5A5A5050,
    0xAA550000, 0xAA555500, 0xAAAA5500, 0x90909090, 0x94949494, 0xA4A4A4A4, 0xA9A59450, 0x2A0A4250,
    0xA5945040, 0x0A425054, 0xA5A5A500, 0x55A0A0A0, 0xA8A85454, 0x6A6A4040, 0xA4A45000, 0x1A1A0500,
    0x0050A4A4, 0xAAA59090, 0x14696914, 0x69691400, 0xA08585A0, 0xAA821414, 0x50A4A450, 0x6A5A0200,
    0xA9A58000, 0x5090A0A8, 0xA8A09050, 0x24242424, 0x00AA5500, 0x24924924, 0x24499224, 0x50A50A50,
    0x500AA550, 0xAAAA4444, 0x66660000, 0xA5A0A5A0, 0x50A050A0, 0x69286928, 0x44AAAA44, 0x66666600,
    0xAA444444, 0x54A854A8, 0x95809580, 0x96969600, 0xA85454A8, 0x80959580, 0xAA141414, 0x96960000,
    0xAAAA1414, 0xA05050A0, 0xA0A5A5A0, 0x96000000, 0x40804080, 0xA9A8A9A8, 0xAAAAAA44, 0x2A4A5254,
};
// The texel whose index is stored a bit shorter (its top bit is 0), for the
// second subset of two and the second and third of three; the first
// subset's is always texel 0. One hexadecimal digit a shape.
constexpr std::string_view kAnchorOfTwo = "FFFFFFFFFFFFFFFFF282288F28228822FF6828FF28222FF66268FF22FFFFF22F";
constexpr std::string_view kSecondAnchorOfThree = "33FF83FF88666533338F336A588685FF8F356A8FF3F5FFFF3F55585A5A8DFC33";
constexpr std::string_view kThirdAnchorOfThree = "F883FF38FFFFFFF8F8F3F8F83F6AFFA8F3FAA89A6F8F3668F3FFFFFFFFFF3FF8";

uint32_t HexDigit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

constexpr uint8_t kWeights2[4] = {0, 21, 43, 64};
constexpr uint8_t kWeights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr uint8_t kWeights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

const uint8_t* Weights(uint32_t bits) { return bits == 2 ? kWeights2 : bits == 3 ? kWeights3 : kWeights4; }

struct Bc7Mode {
  uint8_t subsets, partitionBits, rotationBits, selectorBits, colorBits, alphaBits;
  uint8_t pBitsPerEndpoint, pBitsPerSubset, indexBits, secondIndexBits;
};
constexpr Bc7Mode kBc7Modes[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// The block's 128 bits, least significant first.
class BitReader {
 public:
  explicit BitReader(const uint8_t* block) {
    for (int i = 7; i >= 0; --i) {
      low_ = low_ << 8 | block[i];
      high_ = high_ << 8 | block[8 + i];
    }
  }
  // 1 to 8 bits; none for 0.
  uint32_t Take(uint32_t bits) {
    if (bits == 0) return 0;
    uint32_t value = static_cast<uint32_t>(low_) & ((1u << bits) - 1);
    low_ = low_ >> bits | high_ << (64 - bits);
    high_ >>= bits;
    return value;
  }

 private:
  uint64_t low_ = 0, high_ = 0;
};

// An end point of `bits` bits (the p-bit included) widened to 8 bits by
// repeating its top bits.
uint32_t Widen(uint32_t value, uint32_t bits) {
  if (bits >= 8) return value;
  value <<= 8 - bits;
  return value | value >> bits;
}

void Bc7Block(const uint8_t* block, uint8_t* dst, size_t stride) {
  if (block[0] == 0) {
    // No mode: the block stands for transparent black.
    for (int y = 0; y < 4; ++y) std::memset(dst + y * stride, 0, 16);
    return;
  }
  const uint32_t modeNumber = std::countr_zero(static_cast<uint32_t>(block[0]));
  const Bc7Mode& mode = kBc7Modes[modeNumber];
  BitReader bits(block);
  bits.Take(modeNumber + 1);
  const uint32_t partition = bits.Take(mode.partitionBits);
  const uint32_t rotation = bits.Take(mode.rotationBits);
  const uint32_t selector = bits.Take(mode.selectorBits);

  uint32_t ends[3][2][4] = {};  // subset, end, R G B A
  for (int ch = 0; ch < 3; ++ch) {
    for (int s = 0; s < mode.subsets; ++s) {
      for (int e = 0; e < 2; ++e) ends[s][e][ch] = bits.Take(mode.colorBits);
    }
  }
  if (mode.alphaBits) {
    for (int s = 0; s < mode.subsets; ++s) {
      for (int e = 0; e < 2; ++e) ends[s][e][3] = bits.Take(mode.alphaBits);
    }
  }
  uint32_t pBits[3][2] = {};
  const uint32_t hasPBit = mode.pBitsPerEndpoint | mode.pBitsPerSubset;
  for (int s = 0; s < mode.subsets; ++s) {
    if (mode.pBitsPerEndpoint) {
      pBits[s][0] = bits.Take(1);
      pBits[s][1] = bits.Take(1);
    } else if (mode.pBitsPerSubset) {
      pBits[s][0] = pBits[s][1] = bits.Take(1);
    }
  }
  for (int s = 0; s < mode.subsets; ++s) {
    for (int e = 0; e < 2; ++e) {
      for (int ch = 0; ch < 3; ++ch) {
        ends[s][e][ch] = Widen(hasPBit ? ends[s][e][ch] << 1 | pBits[s][e] : ends[s][e][ch], mode.colorBits + hasPBit);
      }
      ends[s][e][3] = mode.alphaBits == 0
                          ? 255
                          : Widen(hasPBit ? ends[s][e][3] << 1 | pBits[s][e] : ends[s][e][3], mode.alphaBits + hasPBit);
    }
  }

  // Each texel's subset, and the texels whose index has a bit less.
  uint8_t subset[16] = {};
  uint32_t anchors = 1;  // bit i: texel i
  if (mode.subsets == 2) {
    for (int i = 0; i < 16; ++i) subset[i] = (kTwoSubsets[partition] >> i) & 1;
    anchors |= 1u << HexDigit(kAnchorOfTwo[partition]);
  } else if (mode.subsets == 3) {
    for (int i = 0; i < 16; ++i) subset[i] = (kThreeSubsets[partition] >> (2 * i)) & 3;
    anchors |= 1u << HexDigit(kSecondAnchorOfThree[partition]);
    anchors |= 1u << HexDigit(kThirdAnchorOfThree[partition]);
  }
  uint8_t index[16], secondIndex[16] = {};
  for (int i = 0; i < 16; ++i) index[i] = static_cast<uint8_t>(bits.Take(mode.indexBits - ((anchors >> i) & 1)));
  if (mode.secondIndexBits) {
    for (int i = 0; i < 16; ++i) secondIndex[i] = static_cast<uint8_t>(bits.Take(mode.secondIndexBits - (i == 0)));
  }

  // Modes 4 and 5 index colour and alpha apart; the selector of mode 4
  // swaps which of the two index sets is the colour's.
  const uint8_t* colorIndex = index;
  const uint8_t* alphaIndex = mode.secondIndexBits ? secondIndex : index;
  uint32_t colorIndexBits = mode.indexBits;
  uint32_t alphaIndexBits = mode.secondIndexBits ? mode.secondIndexBits : mode.indexBits;
  if (selector) {
    std::swap(colorIndex, alphaIndex);
    std::swap(colorIndexBits, alphaIndexBits);
  }
  const uint8_t* colorWeights = Weights(colorIndexBits);
  const uint8_t* alphaWeights = Weights(alphaIndexBits);
  for (int i = 0; i < 16; ++i) {
    const uint32_t(&e)[2][4] = ends[subset[i]];
    uint32_t cw = colorWeights[colorIndex[i]], aw = alphaWeights[alphaIndex[i]];
    uint32_t rgba[4];
    for (int ch = 0; ch < 3; ++ch) rgba[ch] = ((64 - cw) * e[0][ch] + cw * e[1][ch] + 32) >> 6;
    rgba[3] = ((64 - aw) * e[0][3] + aw * e[1][3] + 32) >> 6;
    if (rotation) std::swap(rgba[3], rgba[rotation - 1]);
    Put(dst + (i / 4) * stride + 4 * (i % 4), rgba[0], rgba[1], rgba[2], rgba[3]);
  }
}

using BlockDecoder = void (*)(const uint8_t*, uint8_t*, size_t);

BlockDecoder DecoderOf(Format format) {
  switch (format) {
    case Format::kBc1: return Bc1Block;
    case Format::kBc2: return Bc2Block;
    case Format::kBc3: return Bc3Block;
    case Format::kBc4: return Bc4Block;
    case Format::kBc5: return Bc5Block;
    case Format::kBc7: return Bc7Block;
    default: return nullptr;
  }
}

// ---- Uncompressed texels ----

struct Channel {
  uint32_t mask = 0, shift = 0, bits = 0;
  uint8_t absent = 0;  // the value when the mask is 0
};

class MaskedRow {
 public:
  explicit MaskedRow(const Header& header) : bytes_(header.bitsPerPixel / 8) {
    for (int ch = 0; ch < 4; ++ch) {
      Channel& c = channels_[ch];
      c.mask = header.masks[ch];
      c.absent = ch == 3 ? 255 : 0;
      if (c.mask) {
        c.shift = std::countr_zero(c.mask);
        c.bits = std::popcount(c.mask);
      }
    }
  }

  void Decode(const uint8_t* in, uint32_t width, uint8_t* out) const {
    for (uint32_t x = 0; x < width; ++x, in += bytes_, out += 4) {
      uint32_t texel = in[0] | in[1] << 8;
      if (bytes_ > 2) texel |= in[2] << 16;
      if (bytes_ > 3) texel |= static_cast<uint32_t>(in[3]) << 24;
      Put(out, Take(texel, channels_[0]), Take(texel, channels_[1]), Take(texel, channels_[2]),
          Take(texel, channels_[3]));
    }
  }

 private:
  static uint32_t Take(uint32_t texel, const Channel& c) {
    if (c.bits == 0) return c.absent;
    uint32_t v = (texel & c.mask) >> c.shift;
    if (c.bits >= 8) return v >> (c.bits - 8);
    uint32_t max = (1u << c.bits) - 1;
    return (v * 255 + max / 2) / max;
  }

  uint32_t bytes_;
  Channel channels_[4];
};

// ---- Shrinking ----

// Averages the rows of one level, given top to bottom, into the output:
// output pixel (X, Y) is the mean of the texels (x, y) with
// x * width / levelWidth == X and y * height / levelHeight == Y. Every
// output column and row gets at least one texel as long as the output is
// no larger than the level.
class Shrinker {
 public:
  Shrinker(uint32_t levelWidth, uint32_t levelHeight, Image& out)
      : levelWidth_(levelWidth), levelHeight_(levelHeight), out_(out) {
    same_ = out.width == levelWidth && out.height == levelHeight;
    if (same_) return;
    // Output column X takes the texel columns from start_[X] up to
    // start_[X + 1]: the first x with x * width >= X * levelWidth.
    start_.resize(size_t{out.width} + 1);
    for (uint32_t x = 0; x <= out.width; ++x) {
      start_[x] = static_cast<uint32_t>((uint64_t{x} * levelWidth + out.width - 1) / out.width);
    }
    sums_.assign(size_t{out.width} * 4, 0);
  }

  void Row(uint32_t y, const uint8_t* bgra) {
    if (same_) {
      std::memcpy(out_.bgra.data() + size_t{y} * out_.width * 4, bgra, size_t{levelWidth_} * 4);
      return;
    }
    uint32_t outRow = static_cast<uint32_t>(uint64_t{y} * out_.height / levelHeight_);
    if (rows_ != 0 && outRow != outRow_) Flush();
    outRow_ = outRow;
    ++rows_;
    // One row's texels of a column add up in 32 bits (8192 x 255); the
    // rows of an output row may not.
    uint64_t* sums = sums_.data();
    for (uint32_t x = 0; x < out_.width; ++x, sums += 4) {
      uint32_t b = 0, g = 0, r = 0, a = 0;
      for (const uint8_t *p = bgra + size_t{start_[x]} * 4, *end = bgra + size_t{start_[x + 1]} * 4; p < end;
           p += 4) {
        b += p[0];
        g += p[1];
        r += p[2];
        a += p[3];
      }
      sums[0] += b;
      sums[1] += g;
      sums[2] += r;
      sums[3] += a;
    }
  }

  void Finish() {
    if (!same_ && rows_ != 0) Flush();
  }

 private:
  // Writes the gathered output row. The mean is rounded to the nearest;
  // a 64-bit division per channel is a library call in a 32-bit program,
  // so the quotient is estimated by a multiplication and set right.
  void Flush() {
    uint8_t* out = out_.bgra.data() + size_t{outRow_} * out_.width * 4;
    uint64_t lastTexels = 0;
    double inverse = 0;
    for (uint32_t x = 0; x < out_.width; ++x) {
      const uint64_t texels = uint64_t{start_[x + 1] - start_[x]} * rows_;
      if (texels != lastTexels) {
        lastTexels = texels;
        inverse = 1.0 / static_cast<double>(texels);
      }
      for (int ch = 0; ch < 4; ++ch) {
        uint64_t& sum = sums_[size_t{x} * 4 + ch];
        const uint64_t n = sum + texels / 2;
        uint64_t q = static_cast<uint64_t>(static_cast<double>(n) * inverse);
        while (q * texels > n) --q;
        while ((q + 1) * texels <= n) ++q;
        out[size_t{x} * 4 + ch] = static_cast<uint8_t>(q);
        sum = 0;
      }
    }
    rows_ = 0;
  }

  uint32_t levelWidth_, levelHeight_;
  Image& out_;
  bool same_ = false;
  std::vector<uint32_t> start_;  // first texel column of each output column, and the level's width
  std::vector<uint64_t> sums_;   // of the output row being gathered
  uint32_t outRow_ = 0, rows_ = 0;
};

// Reads until `n` bytes or the end; how many were read.
size_t ReadFull(ByteSource& source, uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    size_t read = source.Read(out + got, n - got);
    if (read == 0 || read > n - got) break;
    got += read;
  }
  return got;
}

bool Skip(ByteSource& source, uint64_t bytes) {
  std::array<uint8_t, 8192> scratch;
  while (bytes > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(bytes, scratch.size()));
    if (ReadFull(source, scratch.data(), n) != n) return false;
    bytes -= n;
  }
  return true;
}

}  // namespace

size_t MemorySource::Read(uint8_t* out, size_t n) {
  size_t take = std::min(n, size_ - at_);
  if (take) std::memcpy(out, data_ + at_, take);
  at_ += take;
  return take;
}

uint64_t LevelBytes(const Header& header, uint32_t level) {
  uint64_t w = LevelSide(header.width, level), h = LevelSide(header.height, level);
  if (IsBlockFormat(header.format)) return ((w + 3) / 4) * ((h + 3) / 4) * BlockBytes(header.format);
  return w * h * (header.bitsPerPixel / 8);
}

Status ParseHeader(const uint8_t* bytes, size_t size, uint64_t entrySize, Header* out) {
  *out = Header();
  if (size < 4 || U32(bytes) != kMagic) return Status::kNotDds;
  if (size < kHeaderBytes || entrySize < kHeaderBytes) return Status::kDamaged;
  if (U32(bytes + kSizeField) != 124 || U32(bytes + kPixelFormatSizeField) != 32) return Status::kDamaged;
  Header header;
  header.width = U32(bytes + kWidthField);
  header.height = U32(bytes + kHeightField);
  header.dataOffset = kHeaderBytes;
  if (header.width == 0 || header.height == 0) return Status::kDamaged;
  auto notDecoded = [&] {
    out->width = header.width;
    out->height = header.height;
    return Status::kNotDecoded;
  };
  if (header.width > kMaxSide || header.height > kMaxSide) return notDecoded();

  const uint32_t flags = U32(bytes + kPixelFormatFlagsField);
  const uint32_t fourCc = U32(bytes + kFourCcField);
  if ((flags & kHasFourCc) && fourCc == FourCc("DX10")) {
    if (size < kDx10HeaderBytes || entrySize < kDx10HeaderBytes) return Status::kDamaged;
    header.dataOffset = kDx10HeaderBytes;
    // An array or a cube: its first picture is read, which comes first.
    if (U32(bytes + kArraySizeField) == 0) return Status::kDamaged;
    uint32_t dimension = U32(bytes + kDimensionField);
    if (dimension != kDimension1d && dimension != kDimension2d) return notDecoded();
    if (!FromDxgi(U32(bytes + kDxgiFormatField), &header)) return notDecoded();
  } else if (flags & kHasFourCc) {
    if (!FromFourCc(fourCc, &header)) return notDecoded();
  } else if (flags & kRgb) {
    SetMasks(&header, U32(bytes + kBitCountField), U32(bytes + kMasksField), U32(bytes + kMasksField + 4),
             U32(bytes + kMasksField + 8), (flags & kAlphaPixels) ? U32(bytes + kMasksField + 12) : 0);
    if (!MasksReadable(header)) return notDecoded();
  } else {
    return notDecoded();  // luminance, alpha only, YUV
  }
  // A volume's levels hold several slices each.
  if ((U32(bytes + kCaps2Field) & kCaps2Volume) && U32(bytes + kDepthField) > 1) return notDecoded();

  // A count of 0 is written by tools that store the top level only.
  const uint32_t stated = U32(bytes + kMipCountField);
  header.levels = stated == 0 ? 1 : stated;
  if (header.levels > static_cast<uint32_t>(std::bit_width(std::max(header.width, header.height)))) {
    return Status::kDamaged;
  }
  // At most 14 levels of at most 8192 x 8192 x 4 bytes: no overflow.
  uint64_t chain = 0;
  for (uint32_t level = 0; level < header.levels; ++level) chain += LevelBytes(header, level);
  if (chain > entrySize - header.dataOffset) return Status::kDamaged;
  *out = header;
  return Status::kOk;
}

Plan PlanDecode(const Header& header, uint32_t maxSide) {
  maxSide = std::clamp<uint32_t>(maxSide, 1, kMaxSide);
  Plan plan;
  for (uint32_t level = 1; level < header.levels; ++level) {
    if (std::max(LevelSide(header.width, level), LevelSide(header.height, level)) < maxSide) break;
    plan.skip += LevelBytes(header, level - 1);
    plan.level = level;
  }
  plan.levelWidth = LevelSide(header.width, plan.level);
  plan.levelHeight = LevelSide(header.height, plan.level);
  // A level's sides keep the order of the top level's, so the longer side
  // is the same one at every level.
  const bool wide = header.width >= header.height;
  const uint32_t levelLong = wide ? plan.levelWidth : plan.levelHeight;
  const uint32_t levelShort = wide ? plan.levelHeight : plan.levelWidth;
  const uint32_t topLong = wide ? header.width : header.height;
  const uint32_t topShort = wide ? header.height : header.width;
  const uint32_t outLong = std::min(maxSide, levelLong);
  uint64_t outShort = (uint64_t{topShort} * outLong + topLong / 2) / topLong;
  outShort = std::clamp<uint64_t>(outShort, 1, levelShort);
  plan.width = wide ? outLong : static_cast<uint32_t>(outShort);
  plan.height = wide ? static_cast<uint32_t>(outShort) : outLong;
  return plan;
}

Result Decode(ByteSource& source, uint64_t entrySize, uint32_t maxSide, uint8_t fill) {
  Result result;
  uint8_t head[kDx10HeaderBytes];
  size_t got = ReadFull(source, head, kHeaderBytes);
  if (got == kHeaderBytes && (U32(head + kPixelFormatFlagsField) & kHasFourCc) &&
      U32(head + kFourCcField) == FourCc("DX10")) {
    got += ReadFull(source, head + kHeaderBytes, kDx10HeaderBytes - kHeaderBytes);
  }
  Header header;
  result.status = ParseHeader(head, got, entrySize, &header);
  result.sourceWidth = header.width;
  result.sourceHeight = header.height;
  if (result.status != Status::kOk) return result;
  result.status = Status::kDamaged;

  const Plan plan = PlanDecode(header, maxSide);
  if (!Skip(source, plan.skip)) return result;

  const bool blocks = IsBlockFormat(header.format);
  const uint32_t bandRows = blocks ? 4 : 1;
  const uint32_t bands = blocks ? (plan.levelHeight + 3) / 4 : plan.levelHeight;
  const uint32_t bandWidth = blocks ? (plan.levelWidth + 3) / 4 * 4 : plan.levelWidth;  // texels, padded to blocks
  const size_t bandBytes = blocks ? size_t{bandWidth} / 4 * BlockBytes(header.format)
                                  : size_t{plan.levelWidth} * (header.bitsPerPixel / 8);
  const size_t stride = size_t{bandWidth} * 4;
  std::vector<uint8_t> raw(bandBytes);
  std::vector<uint8_t> texels(stride * bandRows);
  const BlockDecoder decodeBlock = DecoderOf(header.format);
  const MaskedRow masked(header);

  Image image;
  image.width = plan.width;
  image.height = plan.height;
  image.bgra.assign(size_t{plan.width} * plan.height * 4, fill);
  Shrinker shrinker(plan.levelWidth, plan.levelHeight, image);
  for (uint32_t band = 0; band < bands; ++band) {
    if (ReadFull(source, raw.data(), bandBytes) != bandBytes) return result;
    if (blocks) {
      const uint32_t blockBytes = BlockBytes(header.format);
      for (uint32_t b = 0; b < bandWidth / 4; ++b) {
        decodeBlock(raw.data() + size_t{b} * blockBytes, texels.data() + size_t{b} * 16, stride);
      }
    } else {
      masked.Decode(raw.data(), plan.levelWidth, texels.data());
    }
    for (uint32_t r = 0; r < bandRows; ++r) {
      uint32_t y = band * bandRows + r;
      if (y >= plan.levelHeight) break;
      shrinker.Row(y, texels.data() + r * stride);
    }
  }
  shrinker.Finish();
  result.status = Status::kOk;
  result.image = std::move(image);
  return result;
}

Result DecodeMemory(std::string_view bytes, uint32_t maxSide) {
  MemorySource source(bytes);
  return Decode(source, bytes.size(), maxSide);
}

}  // namespace dds_image
