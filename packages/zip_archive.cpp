#include "packages/zip_archive.h"

namespace zip_archive {
namespace {

// The C library's buffered files: minizip reads headers a byte at a time,
// which unbuffered Win32 reads make many times slower.
zlib_filefunc64_def BufferedFiles() {
  zlib_filefunc64_def io;
  fill_fopen64_filefunc(&io);
  return io;
}

}  // namespace

Reader OpenForReading(const std::string& path) {
  zlib_filefunc64_def io = BufferedFiles();
  return Reader(unzOpen2_64(path.c_str(), &io));
}

zipFile Create(const std::string& path) {
  zlib_filefunc64_def io = BufferedFiles();
  return zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
}

}  // namespace zip_archive
