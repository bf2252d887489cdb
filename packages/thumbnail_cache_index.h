// The bookkeeping of the thumbnail cache in Config\预览缓存: the file a
// package's thumbnail is kept in, that file's bytes, and which files go when
// the folder grows too large. The cache spares the hover from inflating a
// package's texture again each time; it is only ever a copy, so a file that
// is damaged, of another version or of another state of the package is a
// miss, never an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace thumbnail_cache_index {

// The folder below Config.
inline constexpr std::string_view kFolder = "预览缓存";
inline constexpr std::string_view kExtension = ".thumb";
// What the folder may hold in all.
inline constexpr uint64_t kLimitBytes = 64ull << 20;
// The largest side a cached picture may have.
inline constexpr uint32_t kMaxSide = 8192;

// What a cached thumbnail stands for: the package file as it is now and
// the size it was made for. Another size or time of the package is another
// key, so a changed package never shows its old picture.
struct Key {
  std::string_view packageName;  // the file's name (code page 936), without its folder
  uint64_t size = 0;
  uint64_t lastWrite = 0;  // FILETIME, as one number
  uint32_t maxSide = 0;    // the thumbnail's longest side as asked
  // The file's change time (file_identity.h), which no copy keeps: a
  // package extracted again with the same size and time is another file.
  uint64_t changed = 0;
};

// The cache file of a key: a readable part of the package's name (letters,
// digits, "-", "_" and Chinese characters; the rest as "_"; at most 32
// bytes), "-", the key's 64-bit hash in 16 hexadecimal digits, kExtension.
// Nothing in it that Windows forbids in a name, and never a device name.
// The package name's ASCII case does not matter, as it does not to Windows.
std::string FileName(const Key& key);

// Whether `name` has the form FileName gives (other files in the folder
// are no business of the cache).
bool IsCacheFileName(std::string_view name);

struct Thumbnail {
  // 0 x 0 with no pixels: the package has no picture to show (the window
  // draws its own), kept so that the package is not searched again.
  uint32_t width = 0, height = 0;
  uint32_t sourceWidth = 0, sourceHeight = 0;  // the picture it was made from
  std::vector<uint8_t> bgra;                   // width * height * 4, as dds_image::Image
};

// The file's bytes: a header (magic "MMTB", version, the key's hash,
// size, time and maximum side, the width and height, the source's width
// and height, all little-endian) and then the pixels.
std::string Serialize(const Key& key, const Thumbnail& thumbnail);

// The thumbnail in `bytes` when they are a whole file of this version for
// exactly this key and its sizes add up; nothing otherwise.
std::optional<Thumbnail> Parse(std::string_view bytes, const Key& key);

struct CacheFile {
  std::string name;
  uint64_t size = 0;
  uint64_t lastUse = 0;  // FILETIME, as one number
};

// Which of `files` to delete so that the rest add up to at most `limit`
// bytes: the least recently used first (ties by name). Indices into
// `files`, in that order.
std::vector<size_t> ToDelete(const std::vector<CacheFile>& files, uint64_t limit = kLimitBytes);

}  // namespace thumbnail_cache_index
