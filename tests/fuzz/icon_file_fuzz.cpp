// The icon file's first image, and the one chosen by size: always a part of the file.
#include "desktop/icon_file.h"

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file = fuzz::AsText(data, size);
  // The image chosen by size is a part of the file too.
  for (int pixels : {16, 24, 32, 300}) {
    if (std::optional<std::string_view> chosen = icon_file::ImageFor(file, pixels)) {
      FUZZ_CHECK(!chosen->empty());
      FUZZ_CHECK(chosen->data() >= file.data() && chosen->data() + chosen->size() <= file.data() + file.size());
    }
  }
  std::optional<std::string_view> image = icon_file::FirstImage(file);
  if (!image) return 0;
  FUZZ_CHECK(size >= 22);
  FUZZ_CHECK(!image->empty());
  FUZZ_CHECK(image->data() >= file.data() && image->data() + image->size() <= file.data() + file.size());
  uint32_t length = data[14] | data[15] << 8 | data[16] << 16 | static_cast<uint32_t>(data[17]) << 24;
  uint32_t offset = data[18] | data[19] << 8 | data[20] << 16 | static_cast<uint32_t>(data[21]) << 24;
  FUZZ_CHECK(image->size() == length && static_cast<size_t>(image->data() - file.data()) == offset);
  // Reading it whole stays inside the file (the sanitizer watches).
  volatile unsigned sum = 0;
  for (char c : *image) sum = sum + static_cast<unsigned char>(c);
  return 0;
}
