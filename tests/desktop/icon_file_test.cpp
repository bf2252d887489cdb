#include "desktop/icon_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An .ico header with one directory entry whose image has `size` bytes at `offset`.
std::string IconFile(uint32_t size, uint32_t offset, size_t totalSize) {
  std::string file(totalSize, '\0');
  file[2] = 1;  // type: icon
  file[4] = 1;  // one image
  for (int i = 0; i < 4; ++i) {
    file[6 + 8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    file[6 + 12 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  }
  return file;
}

TEST(IconFileTest, FirstImageIsTheEntrysBytes) {
  std::string file = IconFile(10, 22, 32);
  file.replace(22, 10, "0123456789");
  auto image = icon_file::FirstImage(file);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(*image, "0123456789");
}

TEST(IconFileTest, ShortOrInconsistentFilesGiveNoImage) {
  EXPECT_FALSE(icon_file::FirstImage("").has_value());
  EXPECT_FALSE(icon_file::FirstImage(std::string(21, '\0')).has_value());
  EXPECT_FALSE(icon_file::FirstImage(IconFile(11, 22, 32)).has_value());          // runs past the end
  EXPECT_FALSE(icon_file::FirstImage(IconFile(0, 22, 32)).has_value());           // empty image
  EXPECT_FALSE(icon_file::FirstImage(IconFile(0xFFFFFFFF, 22, 32)).has_value());  // size would wrap
  EXPECT_FALSE(icon_file::FirstImage(IconFile(4, 0xFFFFFFF0, 32)).has_value());   // offset beyond the file
}

}  // namespace
