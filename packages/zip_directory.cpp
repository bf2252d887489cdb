#include "packages/zip_directory.h"

namespace zip_directory {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kRecordSignature = 0x02014b50;
constexpr size_t kEndBytes = 22;
constexpr size_t kLocatorBytes = 20;
constexpr size_t kZip64EndBytes = 56;
constexpr size_t kRecordBytes = 46;

uint16_t U16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t U32(std::string_view b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }
uint64_t U64(std::string_view b, size_t at) { return U32(b, at) | static_cast<uint64_t>(U32(b, at + 4)) << 32; }

// The bytes in front of an archive whose directory lies at `offset` in the
// file while the archive states `stated`.
uint64_t PrefixOf(uint64_t offset, uint64_t stated) { return offset > stated ? offset - stated : 0; }

// The ZIP64 end record before the end record at `end` (an offset in `tail`),
// found through its locator; a location in file offsets.
std::optional<Location> Zip64(std::string_view tail, size_t end, uint64_t tailStart) {
  if (end < kLocatorBytes || U32(tail, end - kLocatorBytes) != kZip64LocatorSignature) return std::nullopt;
  // The end record is taken to lie just before its locator, as it always
  // does in one-disk archives; its stated offset is checked against that.
  size_t record = end - kLocatorBytes;
  if (record < kZip64EndBytes) return std::nullopt;
  record -= kZip64EndBytes;
  if (U32(tail, record) != kZip64EndSignature) return std::nullopt;
  Location at;
  at.entries = U64(tail, record + 32);
  at.size = U64(tail, record + 40);
  uint64_t recordInFile = tailStart + record;
  if (at.size > recordInFile) return std::nullopt;
  at.offset = recordInFile - at.size;
  at.prefix = PrefixOf(at.offset, U64(tail, record + 48));
  return at;
}

}  // namespace

std::optional<Location> Locate(std::string_view tail, uint64_t fileSize) {
  if (tail.size() < kEndBytes || tail.size() > fileSize) return std::nullopt;
  const uint64_t tailStart = fileSize - tail.size();
  // The last end record: searched back from the end over a comment.
  for (size_t end = tail.size() - kEndBytes + 1; end-- > 0;) {
    if (U32(tail, end) != kEndSignature) continue;
    Location at;
    at.entries = U16(tail, end + 10);
    at.size = U32(tail, end + 12);
    uint32_t offset = U32(tail, end + 16);
    if (at.entries == 0xFFFF || at.size == 0xFFFFFFFF || offset == 0xFFFFFFFF) return Zip64(tail, end, tailStart);
    uint64_t endInFile = tailStart + end;
    if (at.size > endInFile) return std::nullopt;
    at.offset = endInFile - at.size;
    at.prefix = PrefixOf(at.offset, offset);
    return at;
  }
  return std::nullopt;
}

std::optional<std::vector<Entry>> Parse(std::string_view directory, uint64_t entries) {
  std::vector<Entry> parsed;
  // Each record takes at least kRecordBytes: a count the bytes cannot hold
  // is refused before anything is reserved for it.
  if (entries > directory.size() / kRecordBytes) return std::nullopt;
  parsed.reserve(static_cast<size_t>(entries));
  size_t at = 0;
  for (uint64_t i = 0; i < entries; ++i) {
    if (directory.size() - at < kRecordBytes || U32(directory, at) != kRecordSignature) return std::nullopt;
    size_t nameLength = U16(directory, at + 28);
    size_t extraLength = U16(directory, at + 30);
    size_t commentLength = U16(directory, at + 32);
    size_t whole = kRecordBytes + nameLength + extraLength + commentLength;
    if (directory.size() - at < whole) return std::nullopt;
    Entry entry;
    entry.flags = U16(directory, at + 8);
    entry.method = U16(directory, at + 10);
    entry.utf8 = (entry.flags & (1u << 11)) != 0;
    entry.crc = U32(directory, at + 16);
    entry.size = U32(directory, at + 24);
    entry.name = directory.substr(at + kRecordBytes, nameLength);
    if (entry.size == 0xFFFFFFFF) {
      // The ZIP64 extra field: the sizes stated as 0xFFFFFFFF, in order.
      std::string_view extra = directory.substr(at + kRecordBytes + nameLength, extraLength);
      bool found = false;
      for (size_t x = 0; extra.size() - x >= 4;) {
        uint16_t id = U16(extra, x);
        size_t length = U16(extra, x + 2);
        if (extra.size() - x - 4 < length) break;
        if (id == 0x0001 && length >= 8) {
          entry.size = U64(extra, x + 4);
          found = true;
          break;
        }
        x += 4 + length;
      }
      if (!found) return std::nullopt;
    }
    parsed.push_back(entry);
    at += whole;
  }
  return parsed;
}

Storage StorageOf(uint16_t method, uint16_t flags) {
  if (flags & 1u) return Storage::kEncrypted;
  if (method != kMethodStored && method != kMethodDeflated) return Storage::kUnsupportedMethod;
  return Storage::kReadable;
}

}  // namespace zip_directory
