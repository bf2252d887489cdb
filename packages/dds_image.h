// A DDS texture read into a small picture: the hover thumbnail and the
// preview window show a package's skin texture when its author put no
// picture of their own in it. The texture comes straight out of the package
// (the ZIP entry inflated as it is read), so it is read front to back once:
// the header, then the mip levels before the one wanted are passed over, and
// that level is decoded one block row at a time and shrunk into the output
// as it goes. Memory is the output picture and one block row, whatever the
// texture's size.
//
// The bytes are the player's download: the header is checked, and every
// level the header claims must lie inside the entry, before anything is
// allocated; a texture cut short or lying about itself is a failed result,
// never a read past the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dds_image {

// The largest width or height read; larger textures are not decoded.
inline constexpr uint32_t kMaxSide = 8192;

// Where the bytes come from, front to back. Read gives fewer than `n` bytes
// only at the end of the data or on an error (a damaged ZIP entry).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t Read(uint8_t* out, size_t n) = 0;
};

// Bytes already in memory (tests, fuzzing, benchmarks). Does not own them.
class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit MemorySource(std::string_view bytes)
      : MemorySource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}
  size_t Read(uint8_t* out, size_t n) override;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

enum class Status {
  kOk,
  kNotDds,      // no "DDS " at the start
  kNotDecoded,  // a texture of a kind not read here (float, volume, other
                // block formats, larger than kMaxSide)
  kDamaged,     // a header that cannot be, or data cut short
};

// How the texels are stored.
enum class Format : uint8_t {
  kNone,
  kMasked,  // uncompressed, 16, 24 or 32 bits a pixel, channels by bit masks
  kBc1,     // DXT1, with its 1-bit alpha
  kBc2,     // DXT2/DXT3 (DXT2's premultiplied colour is shown as it is stored)
  kBc3,     // DXT4/DXT5 (likewise)
  kBc4,     // one channel, shown grey
  kBc5,     // two channels, shown as red and green with blue 0
  kBc7,
};

// What the header says, once it has been checked.
struct Header {
  Format format = Format::kNone;
  uint32_t width = 0, height = 0;  // of the top level
  uint32_t levels = 1;             // mip levels, the top one included
  uint32_t dataOffset = 0;         // where the top level starts: 128, or 148 after the DX10 header
  // kMasked only: bits per pixel and the masks of red, green, blue, alpha
  // (a mask of 0: the channel is absent; alpha is then opaque).
  uint32_t bitsPerPixel = 0;
  uint32_t masks[4] = {};
};

// The bytes the header needs at most: 4 of magic, 124 of header, 20 of the
// DX10 header.
inline constexpr size_t kHeaderBytes = 128;
inline constexpr size_t kDx10HeaderBytes = 148;

// Checks the first bytes of a texture (up to kDx10HeaderBytes; fewer only
// when the entry is shorter) against an entry of `entrySize` bytes. kOk
// fills `header`; kNotDecoded fills its width and height when they are
// known. The whole mip chain the header states must lie inside the entry.
Status ParseHeader(const uint8_t* bytes, size_t size, uint64_t entrySize, Header* header);

// Bytes of one mip level (0 the top).
uint64_t LevelBytes(const Header& header, uint32_t level);

// What a decode for a longest side of `maxSide` reads and makes: the
// smallest level whose longer side is at least maxSide (the top level when
// none is that large: a picture is never enlarged), and an output whose
// longer side is min(maxSide, that level's) with the top level's aspect.
struct Plan {
  uint32_t level = 0;
  uint32_t levelWidth = 0, levelHeight = 0;
  uint64_t skip = 0;  // bytes of the levels before it
  uint32_t width = 0, height = 0;
};
Plan PlanDecode(const Header& header, uint32_t maxSide);

// A picture: top-down rows, 4 bytes a pixel in the order B, G, R, A, alpha
// straight (not premultiplied).
struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bgra;
};

struct Result {
  Status status = Status::kDamaged;
  Image image;  // kOk only
  // The texture's own size (its top level), for the preview's caption;
  // known for kNotDecoded too, when the header got that far.
  uint32_t sourceWidth = 0, sourceHeight = 0;
};

// Reads the texture of an entry of `entrySize` bytes (its uncompressed size)
// from `source` and makes a picture whose longer side is at most `maxSide`
// (1..kMaxSide; values outside are taken as the nearest). Each output pixel
// is the average of the texels it covers, every channel on its own: the
// alpha of a game texture often carries a mask rather than coverage, so
// weighting the colours by it would darken the picture where the mask is 0.
// `fill` is the byte the output starts as; every byte is written over, and
// the checks decode twice with different fills to prove it.
Result Decode(ByteSource& source, uint64_t entrySize, uint32_t maxSide, uint8_t fill = 0);

// The same from bytes in memory.
Result DecodeMemory(std::string_view bytes, uint32_t maxSide);

}  // namespace dds_image
