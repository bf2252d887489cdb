// A texture read into a picture, whatever its bytes: the result is the size
// it says, within the size asked and the texture's own, every pixel of it
// written, and the read stays inside the input (the sanitizer watches).
#include "packages/dds_image.h"

#include <algorithm>

#include "tests/fuzz/fuzz_support.h"

namespace {

// Hands out at most a few bytes a call, as an inflating reader may.
class Trickle : public dds_image::ByteSource {
 public:
  Trickle(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Read(uint8_t* out, size_t n) override {
    size_t take = std::min({n, size_t{7}, size_ - at_});
    std::copy_n(data_ + at_, take, out);
    at_ += take;
    return take;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint32_t maxSide : {1u, 37u, 256u}) {
    dds_image::MemorySource zeros(data, size), ones(data, size);
    dds_image::Result a = dds_image::Decode(zeros, size, maxSide, 0x00);
    dds_image::Result b = dds_image::Decode(ones, size, maxSide, 0xFF);
    FUZZ_CHECK(a.status == b.status);
    if (a.status != dds_image::Status::kOk) {
      FUZZ_CHECK(a.image.width == 0 && a.image.height == 0 && a.image.bgra.empty());
      continue;
    }
    const dds_image::Image& image = a.image;
    FUZZ_CHECK(image.width >= 1 && image.height >= 1);
    FUZZ_CHECK(std::max(image.width, image.height) <= maxSide);
    FUZZ_CHECK(image.width <= a.sourceWidth && image.height <= a.sourceHeight);
    FUZZ_CHECK(a.sourceWidth <= dds_image::kMaxSide && a.sourceHeight <= dds_image::kMaxSide);
    FUZZ_CHECK(image.bgra.size() == size_t{image.width} * image.height * 4);
    // Both fills overwritten alike: every byte was written.
    FUZZ_CHECK(image.bgra == b.image.bgra);
    // Read in pieces from an entry that claims more than it holds: the
    // same picture, as only the header's levels are read.
    Trickle trickle(data, size);
    dds_image::Result c = dds_image::Decode(trickle, size + 1000, maxSide);
    FUZZ_CHECK(c.status == dds_image::Status::kOk && c.image.bgra == image.bgra);
  }
  return 0;
}
