#include "desktop/icon_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// An .ico file whose entries have the given widths, each image one byte
// holding its width; `broken` entries point past the end.
std::string IconWithWidths(const std::vector<int>& widths, const std::vector<int>& broken = {}) {
  std::string file(6 + 16 * widths.size(), '\0');
  file[2] = 1;
  file[4] = static_cast<char>(widths.size());
  for (size_t i = 0; i < widths.size(); ++i) {
    size_t entry = 6 + 16 * i;
    file[entry] = static_cast<char>(widths[i] & 0xFF);
    bool isBroken = std::find(broken.begin(), broken.end(), static_cast<int>(i)) != broken.end();
    uint32_t offset = isBroken ? 0x7FFFFFFF : static_cast<uint32_t>(6 + 16 * widths.size() + i);
    file[entry + 8] = 1;
    for (int b = 0; b < 4; ++b) file[entry + 12 + b] = static_cast<char>((offset >> (8 * b)) & 0xFF);
  }
  for (int width : widths) file.push_back(static_cast<char>(width & 0xFF));
  return file;
}

TEST(IconFileTest, ImageForPicksTheSmallestAtLeastAsWideElseTheWidest) {
  struct Case {
    std::vector<int> widths;
    std::vector<int> broken;
    int pixels;
    int expected;  // the width of the chosen image; -1: none
  };
  const Case cases[] = {
      {{16, 32, 48}, {}, 16, 16},   // 96 DPI small icon
      {{16, 32, 48}, {}, 20, 32},   // 120 DPI: the next larger, scaled down
      {{48, 16, 32}, {}, 24, 32},   // order of the directory does not matter
      {{16, 32, 48}, {}, 32, 32},   // 192 DPI
      {{16, 32, 48}, {}, 64, 48},   // larger than any: the widest
      {{16, 0}, {}, 100, 0},        // width byte 0 is 256
      {{16, 32, 48}, {1}, 20, 48},  // an entry outside the file is skipped
      {{16}, {0}, 16, -1},
      {{}, {}, 16, -1},
  };
  for (const Case& c : cases) {
    // The chosen image is a view into the file: the file must outlive it.
    const std::string file = IconWithWidths(c.widths, c.broken);
    std::optional<std::string_view> image = icon_file::ImageFor(file, c.pixels);
    if (c.expected == -1) {
      EXPECT_FALSE(image.has_value()) << c.pixels;
    } else {
      ASSERT_TRUE(image.has_value()) << c.pixels;
      EXPECT_EQ(static_cast<unsigned char>((*image)[0]), c.expected & 0xFF) << c.pixels;
    }
  }
  // A directory that claims more entries than the file holds.
  std::string cut = IconWithWidths({16, 32});
  cut[4] = 9;
  ASSERT_TRUE(icon_file::ImageFor(cut, 32).has_value());
  EXPECT_FALSE(icon_file::ImageFor(std::string(5, '\0'), 16).has_value());
}

}  // namespace
