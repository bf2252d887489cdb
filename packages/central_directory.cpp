#include "packages/central_directory.h"

#include "packages/zip_archive.h"

namespace central_directory {

package_contents::Contents Read(const std::string& path) {
  package_contents::Builder builder;
  zip_archive::Reader archive = zip_archive::OpenForReading(path);
  if (!archive) return builder.Finish(false);
  int step = unzGoToFirstFile(archive.get());
  for (; step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
    std::string name;
    unz_file_info64 info;
    zip_archive::EntryName read = zip_archive::ReadCurrentEntry(archive.get(), info, &name);
    if (read == zip_archive::EntryName::kUnreadable) return builder.Finish(false);
    builder.Add(name, info.uncompressed_size, static_cast<uint32_t>(info.crc),
                read == zip_archive::EntryName::kOk);
  }
  return builder.Finish(step == UNZ_END_OF_LIST_OF_FILE);
}

}  // namespace central_directory
