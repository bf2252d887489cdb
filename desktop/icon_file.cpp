#include "desktop/icon_file.h"

#include <cstdint>

namespace icon_file {
namespace {

uint32_t ReadU32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

}  // namespace

std::optional<std::string_view> FirstImage(std::string_view file) {
  constexpr size_t kEntry = 6;
  if (file.size() < kEntry + 16) return std::nullopt;
  uint64_t size = ReadU32(file, kEntry + 8);
  uint64_t offset = ReadU32(file, kEntry + 12);
  if (size == 0 || offset > file.size() || size > file.size() - offset) return std::nullopt;
  return file.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
}

}  // namespace icon_file
