/*
 * Names the thumbnail cache's files, converts a thumbnail to and from its bytes, and chooses which
 * files to drop when the cache is too large. It works on values alone and never touches the disk.
 * A key is hashed once for the file name and again for the header, so Parse can turn down a file
 * whose name fits but whose content belongs to another key. FileName and IsCacheFileName must
 * agree on the name's form, as must Serialize and Parse on the layout; a change to one side needs
 * the same change to the other.
 */
#include "packages/thumbnail_cache_index.h"

#include <algorithm>
#include <numeric>

#include "base/text.h"

namespace thumbnail_cache_index {
namespace {

constexpr std::string_view kMagic = "MMTB";
constexpr uint32_t kVersion = 1;
// Comes to 52 bytes, the offset of the first pixel. Serialize writes the fields in this order and
// Parse reads them at fixed offsets. ReadSmallFile in thumbnail_cache.cpp allows 64 bytes for the
// header, so it must not outgrow that.
constexpr size_t kHeaderBytes = 4 + 4 + 8 + 8 + 8 + 4 + 4 * 4;
constexpr size_t kHashDigits = 16;
constexpr size_t kPrefixBytes = 32;

// Low byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}
uint32_t Get32(std::string_view b, size_t at) {
  uint32_t v = 0;
  // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and overwrite
  // the higher bits.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}
uint64_t Get64(std::string_view b, size_t at) { return Get32(b, at) | uint64_t{Get32(b, at + 4)} << 32; }

// 64-bit FNV-1a: xor first, then multiply, wrapping modulo 2^64. Any change to the constants, the
// order or the fields fed in gives every key a new file name, so the files already cached are no
// longer found.
class Fnv {
 public:
  void Byte(uint8_t b) {
    hash_ ^= b;
    hash_ *= 1099511628211ull;
  }
  void Number(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

uint64_t HashOf(const Key& key) {
  Fnv fnv;
  // The name with its ASCII letters folded, a GBK character's second byte
  // as it is; its length first, so that name and numbers cannot run into
  // each other.
  fnv.Number(key.packageName.size(), 8);
  for (size_t at = 0; at < key.packageName.size();) {
    size_t n = text::CharLength(key.packageName, at);
    for (size_t i = 0; i < n; ++i) {
      char c = key.packageName[at + i];
      fnv.Byte(static_cast<uint8_t>(n == 1 ? text::FoldAscii(c) : c));
    }
    at += n;
  }
  fnv.Number(key.size, 8);
  fnv.Number(key.lastWrite, 8);
  fnv.Number(key.maxSide, 4);
  fnv.Number(key.changed, 8);
  return fnv.Value();
}

bool Plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A double-byte character of code page 936 whose second byte is none of
// the characters Windows forbids in a name (a few have "\" or "|" there):
// safe in a name whether it is read as text or as bytes.
bool SafeDoubleByte(unsigned char lead, unsigned char trail) {
  if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F) return false;
  return trail != '\\' && trail != '|';
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string FileName(const Key& key) {
  // The name without its extension (".zip"): no dot is kept, so no part of
  // the result reads as a device name with an extension.
  std::string_view name = key.packageName;
  size_t dot = name.rfind('.');
  // A name that starts with its only dot, such as ".zip", is kept whole, and the dot becomes "_"
  // below.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  std::string prefix;
  for (size_t at = 0; at < name.size();) {
    size_t n = text::CharLength(name, at);
    // A double-byte character is kept whole or replaced by a single "_"; it is never split, not
    // even at the 32-byte limit, where the prefix simply ends a byte short. Different packages may
    // share a prefix, since the hash is what tells them apart.
    if (n == 2 && SafeDoubleByte(name[at], name[at + 1])) {
      if (prefix.size() + 2 > kPrefixBytes) break;
      prefix.append(name.substr(at, 2));
    } else {
      if (prefix.size() + 1 > kPrefixBytes) break;
      prefix += n == 1 && Plain(name[at]) ? name[at] : '_';
    }
    at += n;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hash(kHashDigits, '0');
  uint64_t h = HashOf(key);
  // Filled from the last digit backwards, so a small hash keeps its leading zeros and the length
  // is always 16, which IsCacheFileName relies on.
  for (size_t i = kHashDigits; i-- > 0; h >>= 4) hash[i] = kHex[h & 0xF];
  return (prefix.empty() ? std::string() : prefix + "-") + hash + std::string(kExtension);
}

// Pruning deletes files by this test, so it accepts only the form FileName produces: an optional
// prefix with "-", then 16 lowercase hex digits and the extension. A looser test would put other
// files in the folder at risk.
bool IsCacheFileName(std::string_view name) {
  if (!text::EndsWith(name, kExtension)) return false;
  name.remove_suffix(kExtension.size());
  if (name.size() < kHashDigits) return false;
  std::string_view hash = name.substr(name.size() - kHashDigits);
  if (!std::all_of(hash.begin(), hash.end(), IsHexDigit)) return false;
  std::string_view prefix = name.substr(0, name.size() - kHashDigits);
  if (prefix.empty()) return true;
  if (prefix.back() != '-' || prefix.size() - 1 > kPrefixBytes) return false;
  prefix.remove_suffix(1);
  for (size_t at = 0; at < prefix.size();) {
    size_t n = text::CharLength(prefix, at);
    if (n == 2 ? !SafeDoubleByte(prefix[at], prefix[at + 1]) : !Plain(prefix[at])) return false;
    at += n;
  }
  // Empty here means the name was "-" and a hash, which FileName never writes.
  return !prefix.empty();
}

std::string Serialize(const Key& key, const Thumbnail& thumbnail) {
  std::string out;
  out.reserve(kHeaderBytes + thumbnail.bgra.size());
  out += kMagic;
  Put32(out, kVersion);
  Put64(out, HashOf(key));
  Put64(out, key.size);
  Put64(out, key.lastWrite);
  Put32(out, key.maxSide);
  Put32(out, thumbnail.width);
  Put32(out, thumbnail.height);
  Put32(out, thumbnail.sourceWidth);
  Put32(out, thumbnail.sourceHeight);
  out.append(reinterpret_cast<const char*>(thumbnail.bgra.data()), thumbnail.bgra.size());
  return out;
}

std::optional<Thumbnail> Parse(std::string_view bytes, const Key& key) {
  if (bytes.size() < kHeaderBytes || bytes.substr(0, 4) != kMagic || Get32(bytes, 4) != kVersion) return std::nullopt;
  // The change time has no field of its own in the header; it is checked only through the hash.
  if (Get64(bytes, 8) != HashOf(key) || Get64(bytes, 16) != key.size || Get64(bytes, 24) != key.lastWrite ||
      Get32(bytes, 32) != key.maxSide) {
    return std::nullopt;
  }
  Thumbnail thumbnail;
  thumbnail.width = Get32(bytes, 36);
  thumbnail.height = Get32(bytes, 40);
  thumbnail.sourceWidth = Get32(bytes, 44);
  thumbnail.sourceHeight = Get32(bytes, 48);
  // Zero by zero is a valid entry without pixels, returned as a hit rather than a miss. A single
  // zero side is rejected.
  const bool none = thumbnail.width == 0 && thumbnail.height == 0;
  if (!none) {
    const uint32_t side = std::min(key.maxSide, kMaxSide);
    if (thumbnail.width == 0 || thumbnail.height == 0 || thumbnail.width > side || thumbnail.height > side) {
      return std::nullopt;
    }
  }
  // Both sides at most kMaxSide: the product cannot overflow.
  const uint64_t pixels = uint64_t{thumbnail.width} * thumbnail.height * 4;
  // The size must match exactly, so a truncated file and one with extra bytes both count as a
  // miss: 100 by 50 needs 20000 bytes after the header. The subtraction cannot wrap, as the length
  // was checked first.
  if (bytes.size() - kHeaderBytes != pixels) return std::nullopt;
  thumbnail.bgra.assign(bytes.begin() + kHeaderBytes, bytes.end());
  return thumbnail;
}

std::vector<size_t> ToDelete(const std::vector<CacheFile>& files, uint64_t limit) {
  std::vector<size_t> order(files.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // Equal times are settled by name, so the choice does not depend on the order of the folder
    // listing.
    if (files[a].lastUse != files[b].lastUse) return files[a].lastUse < files[b].lastUse;
    return files[a].name < files[b].name;
  });
  uint64_t total = 0;
  for (const CacheFile& f : files) total += f.size;
  std::vector<size_t> doomed;
  for (size_t i : order) {
    // Stops as soon as the rest fits. With sizes 40, 30 and 50 from oldest to newest and a limit
    // of 80, the total of 120 drops to 80 after the first, and only that one goes.
    if (total <= limit) break;
    doomed.push_back(i);
    total -= files[i].size;
  }
  return doomed;
}

}  // namespace thumbnail_cache_index
