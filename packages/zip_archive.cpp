#include "packages/zip_archive.h"

#include <cstdio>

#include "base/file_system.h"

namespace zip_archive {
namespace {

// Opens through the wide, long-path form of the name: a package below a deep
// folder opens like any other.
voidpf ZCALLBACK OpenWide(voidpf, const void* filename, int mode) {
  const wchar_t* how = nullptr;
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
    how = L"rb";
  } else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) {
    how = L"r+b";
  } else if (mode & ZLIB_FILEFUNC_MODE_CREATE) {
    how = L"wb";
  }
  if (!filename || !how) return nullptr;
  return _wfopen(files::WidePath(static_cast<const char*>(filename)).c_str(), how);
}

// The C library's buffered files: minizip reads headers a byte at a time,
// which unbuffered Win32 reads make many times slower.
zlib_filefunc64_def BufferedFiles() {
  zlib_filefunc64_def io;
  fill_fopen64_filefunc(&io);
  io.zopen64_file = OpenWide;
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
