/*
 * Writes ZIP archives for tests with minizip, then edits the finished bytes where minizip cannot
 * state what a test wants. MakeZip writes the entries, closes the archive and, when an entry names
 * its own method, passes the path to StateMethods, which patches the headers on disk. WithPrefix
 * walks the central directory in the same way, but on bytes in memory. The last two functions
 * build entry lists in the form MakeZip takes.
 */
#include "tests/packages/zip_maker.h"

extern "C" {
#include "zip.h"
}

#include "tests/support/files.h"

namespace test_packages {
namespace {

// ZIP numbers are little-endian, so the loop starts at the highest byte: 50 4B 01 02 gives
// 0x02014b50. The cast keeps bytes from 0x80 up from being sign-extended. The caller makes sure
// that four bytes exist at `at`.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v & 0xFFFF));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

// minizip writes stored and deflated entries only: the stated methods go
// into the local headers and the directory records afterwards.
bool StateMethods(const std::string& path, const std::vector<ZipEntry>& entries) {
  std::string bytes = test_support::ReadBytes(path);
  // The end record lies last in the file, so the search runs backwards. Its fixed part is 22
  // bytes, and the directory's offset stands 16 bytes into it.
  size_t end = bytes.rfind("PK\x05\x06");
  if (end == std::string::npos || bytes.size() - end < 22) return false;
  size_t at = U32(bytes, end + 16);
  // Directory records are matched to `entries` by position alone, so the list must be the one the
  // archive was written from, in the same order.
  for (const ZipEntry& entry : entries) {
    if (at + 46 > bytes.size() || U32(bytes, at) != 0x02014b50) return false;
    size_t local = U32(bytes, at + 42);
    if (entry.method >= 0) {
      Put16(bytes, at + 10, static_cast<uint16_t>(entry.method));
      // The local header has no "version made by" field, so its method stands at 8, two bytes
      // earlier than in the directory record.
      Put16(bytes, local + 8, static_cast<uint16_t>(entry.method));
    }
    // A record is 46 fixed bytes followed by name, extra field and comment, whose lengths stand at
    // 28, 30 and 32.
    at += 46 + U16(bytes, at + 28) + U16(bytes, at + 30) + U16(bytes, at + 32);
  }
  return test_support::WriteBytes(path, bytes);
}

}  // namespace

bool MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  bool stated = false;
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info = {};
    // A fixed DOS date, 8 October 2014 at midnight: years since 1980 from bit 9, month from bit 5,
    // day below, all in the upper 16 bits. The lower half, the time, stays 0.
    info.dosDate = (static_cast<uLong>((2014 - 1980) << 9 | 10 << 5 | 8) << 16);
    // Entries of another method or with the password bit are written raw:
    // their data as given, with its own checksum.
    const bool raw = entry.method >= 0 || entry.encrypted;
    stated = stated || entry.method >= 0;
    int method = entry.deflate && !raw ? Z_DEFLATED : 0;
    int level = entry.deflate && !raw ? Z_DEFAULT_COMPRESSION : 0;
    uLong flags = (entry.utf8 ? (1u << 11) : 0u) | (entry.encrypted ? 1u : 0u);
    ok = zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                                 raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags,
                                 0) == ZIP_OK;
    if (!ok) break;
    if (!entry.data.empty()) {
      ok = zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
    }
    if (raw) {
      uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()));
      // In raw mode minizip does not work out size and checksum itself, so both are passed in.
      // `ok` comes last in the condition so that the entry is closed even after a failed write.
      ok = zipCloseFileInZipRaw64(zip, entry.data.size(), crc) == ZIP_OK && ok;
    } else {
      ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    if (!ok) break;
  }
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  // Patching has to wait for zipClose, which writes the central directory.
  return ok && (!stated || StateMethods(path, entries));
}

std::string WithPrefix(const std::string& archive, const std::string& prefix, bool adjusted) {
  std::string bytes = archive;
  size_t end = bytes.rfind("PK\x05\x06");
  if (adjusted && end != std::string::npos && bytes.size() - end >= 22) {
    const uint32_t shift = static_cast<uint32_t>(prefix.size());
    size_t at = U32(bytes, end + 16);
    for (uint16_t i = 0, count = U16(bytes, end + 10); i < count && at + 46 <= bytes.size(); ++i) {
      // The prefix is not yet in `bytes`, so the walk still uses the old offsets. With a 100-byte
      // prefix, a local header at 0 is recorded as 100, and a directory at 500 as 600.
      Put32(bytes, at + 42, U32(bytes, at + 42) + shift);
      at += 46 + U16(bytes, at + 28) + U16(bytes, at + 30) + U16(bytes, at + 32);
    }
    Put32(bytes, end + 16, U32(bytes, end + 16) + shift);
  }
  return prefix + bytes;
}

std::vector<ZipEntry> PackageEntries(const std::string& root, const std::string& hero, const std::string& marker) {
  std::string base = root.empty() ? "Characters/" : root + "/Characters/";
  // Names ending in a slash with no data are folder entries. `marker` gives the same hero's
  // texture different bytes in different packages.
  return {
      {base + hero + "/", ""},
      {base + hero + "/Skins/", ""},
      {base + hero + "/Skins/" + hero + ".dds", marker + " texture of " + hero + std::string(3000, 'x')},
  };
}

std::vector<ZipEntry> ChainedPackageEntries(int index) {
  static const char* const kHeroes[] = {"Ahri", "Zed", "Vi"};
  std::vector<ZipEntry> entries = PackageEntries("DATA", kHeroes[index]);
  const std::string mine = std::string(1, static_cast<char>('a' + index));
  // `index` must be 0 to 2. Index 1 passes both conditions and so holds both shared files, each
  // with the text "from b".
  if (index <= 1) entries.push_back({"DATA/Particles/shared_ab.troybin", "from " + mine, true});
  if (index >= 1) entries.push_back({"DATA/Particles/shared_bc.troybin", "from " + mine, true});
  return entries;
}

}  // namespace test_packages
