#include "tests/packages/zip_maker.h"

extern "C" {
#include "zip.h"
}

namespace test_packages {

bool MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info = {};
    info.dosDate = (static_cast<uLong>((2014 - 1980) << 9 | 10 << 5 | 8) << 16);
    int method = entry.deflate ? Z_DEFLATED : 0;
    int level = entry.deflate ? Z_DEFAULT_COMPRESSION : 0;
    ok = zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                                 -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                 entry.utf8 ? (1u << 11) : 0u, 0) == ZIP_OK;
    if (!ok) break;
    if (!entry.data.empty()) {
      ok = zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
    }
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    if (!ok) break;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::vector<ZipEntry> PackageEntries(const std::string& root, const std::string& hero, const std::string& marker) {
  std::string base = root.empty() ? "Characters/" : root + "/Characters/";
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
  if (index <= 1) entries.push_back({"DATA/Particles/shared_ab.troybin", "from " + mine, true});
  if (index >= 1) entries.push_back({"DATA/Particles/shared_bc.troybin", "from " + mine, true});
  return entries;
}

}  // namespace test_packages
