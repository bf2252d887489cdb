// Writing many small packages quickly for the benchmarks: a ZIP archive of
// stored entries, its headers written directly (minizip's writer takes
// seconds for the hundreds of thousands of entries the benchmarks need).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include "zlib.h"
}

namespace bench {

inline void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The bytes of an archive of `entries` (name, data), every entry stored.
inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, directory;
  for (const auto& [name, data] : entries) {
    uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    uint32_t offset = static_cast<uint32_t>(out.size());
    auto common = [&](std::string& to) {
      Put16(to, 10);  // version needed
      Put16(to, 0);   // flags
      Put16(to, 0);   // stored
      Put16(to, 0);   // time
      Put16(to, 0x4521);  // date
      Put32(to, crc);
      Put32(to, static_cast<uint32_t>(data.size()));
      Put32(to, static_cast<uint32_t>(data.size()));
      Put16(to, static_cast<uint32_t>(name.size()));
      Put16(to, 0);  // extra
    };
    Put32(out, 0x04034b50);
    common(out);
    out += name;
    out += data;
    Put32(directory, 0x02014b50);
    Put16(directory, 20);  // made by
    common(directory);
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += name;
  }
  uint32_t at = static_cast<uint32_t>(out.size());
  out += directory;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, at);
  Put16(out, 0);
  return out;
}

inline bool WriteWhole(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  CloseHandle(f);
  return ok;
}

// The folder names of the built-in hero table's rows ("ahri"), in its order.
inline std::vector<std::string> HeroKeys(std::string_view table) {
  std::vector<std::string> keys;
  size_t start = 0;
  while (start < table.size()) {
    size_t end = table.find("\r\n", start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view row = table.substr(start, end - start);
    size_t open = row.find('(');
    if (open != std::string_view::npos && open > 0) keys.emplace_back(row.substr(0, open));
    start = end + 2;
  }
  return keys;
}

}  // namespace bench
