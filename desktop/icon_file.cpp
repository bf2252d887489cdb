/*
 * Finds images inside the bytes of an icon file without copying them: the results are views into
 * the caller's buffer and last only as long as it does. Both lookups go through ImageAt, which
 * checks an entry's bounds before its image is used.
 */
#include "desktop/icon_file.h"

#include <cstdint>

namespace icon_file {
namespace {

// The caller must make sure four bytes exist at `at`. The unsigned char step matters: a byte such
// as 0x80 would otherwise be sign-extended and overwrite the higher bits.
uint32_t ReadU32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

constexpr size_t kDirectory = 6;
constexpr size_t kEntrySize = 16;

// The image of the directory entry at `entry`, when it lies inside the file.
std::optional<std::string_view> ImageAt(std::string_view file, size_t entry) {
  if (file.size() < entry + kEntrySize) return std::nullopt;
  uint64_t size = ReadU32(file, entry + 8);
  uint64_t offset = ReadU32(file, entry + 12);
  // Testing the offset first keeps the subtraction from wrapping. With a 100-byte file and offset
  // 90, a size of 10 passes and 11 fails.
  if (size == 0 || offset > file.size() || size > file.size() - offset) return std::nullopt;
  return file.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
}

}  // namespace

std::optional<std::string_view> FirstImage(std::string_view file) { return ImageAt(file, kDirectory); }

std::optional<std::string_view> ImageFor(std::string_view file, int pixels) {
  if (file.size() < kDirectory) return std::nullopt;
  size_t count = static_cast<unsigned char>(file[4]) | static_cast<size_t>(static_cast<unsigned char>(file[5])) << 8;
  std::optional<std::string_view> fitting, widest;
  int fittingWidth = 0, widestWidth = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t entry = kDirectory + i * kEntrySize;
    std::optional<std::string_view> image = ImageAt(file, entry);
    if (!image) {
      // A cut-off directory ends the search, since later entries lie further out still; an entry
      // with a bad image is only skipped.
      if (file.size() < entry + kEntrySize) break;
      continue;
    }
    int width = static_cast<unsigned char>(file[entry]);
    if (width == 0) width = 256;
    // For 32 pixels and widths 16, 48, 32, 256, the choice goes from 48 to 32 and stays. Strict
    // comparisons let the first of equal widths win.
    if (width >= pixels && (!fitting || width < fittingWidth)) {
      fitting = image;
      fittingWidth = width;
    }
    if (!widest || width > widestWidth) {
      widest = image;
      widestWidth = width;
    }
  }
  return fitting ? fitting : widest;
}

}  // namespace icon_file
