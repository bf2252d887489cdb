#include "packages/zip_archive.h"

#include <windows.h>

#include <cstdio>
#include <vector>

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

constexpr unsigned long kUtf8NameFlag = 1u << 11;

// UTF-8 to code page 936; false for a name that code page cannot hold, which
// is then converted with "?" in place of what it lacks.
bool Utf8ToGbk(const std::string& utf8, std::string* gbk) {
  gbk->clear();
  if (utf8.empty()) return true;
  int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  bool valid = wide > 0;
  if (!valid) wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (wide <= 0) return false;
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), wide);
  BOOL lossy = FALSE;
  int bytes = WideCharToMultiByte(936, 0, w.data(), wide, nullptr, 0, nullptr, &lossy);
  if (bytes <= 0) return false;
  gbk->assign(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(936, 0, w.data(), wide, gbk->data(), bytes, nullptr, nullptr);
  return valid && !lossy;
}

}  // namespace

EntryName ReadCurrentEntry(void* archive, unz_file_info64& info, std::string* name) {
  // Most names fit at once; minizip does not terminate a name that fills
  // the buffer, hence one byte more than it is told.
  char small[1024];
  if (unzGetCurrentFileInfo64(archive, &info, small, sizeof small - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return EntryName::kUnreadable;
  }
  std::string raw;
  if (info.size_filename < sizeof small - 1) {
    raw.assign(small, info.size_filename);
  } else {
    std::vector<char> buffer(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(archive, &info, buffer.data(), static_cast<uLong>(buffer.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK) {
      return EntryName::kUnreadable;
    }
    raw.assign(buffer.data(), info.size_filename);
  }
  return NameInCodePage(std::move(raw), (info.flag & kUtf8NameFlag) != 0, name);
}

EntryName NameInCodePage(std::string raw, bool utf8, std::string* name) {
  if (utf8) return Utf8ToGbk(raw, name) ? EntryName::kOk : EntryName::kNotInCodePage;
  *name = std::move(raw);
  return EntryName::kOk;
}

Reader OpenForReading(const std::string& path) {
  zlib_filefunc64_def io = BufferedFiles();
  return Reader(unzOpen2_64(path.c_str(), &io));
}

zipFile Create(const std::string& path) {
  zlib_filefunc64_def io = BufferedFiles();
  return zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
}

}  // namespace zip_archive
