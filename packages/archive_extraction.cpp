#include "packages/archive_extraction.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include "unzip.h"
#include "iowin32.h"
}

#include "core/text.h"
#include "packages/archive_entry_name.h"
#include "packages/folder_ops.h"

namespace archive_extraction {
namespace {

constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr unsigned kChunk = 256 * 1024;

struct ArchiveCloser {
  void operator()(void* archive) const { unzClose(archive); }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

// UTF-8 to code page 936; fails for a name that code page cannot hold.
bool Utf8ToGbk(const std::string& utf8, std::string* gbk) {
  if (utf8.empty()) {
    gbk->clear();
    return true;
  }
  int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (wide <= 0) return false;
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), wide);
  BOOL lossy = FALSE;
  int bytes = WideCharToMultiByte(936, 0, w.data(), wide, nullptr, 0, nullptr, &lossy);
  if (bytes <= 0 || lossy) return false;
  gbk->assign(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(936, 0, w.data(), wide, gbk->data(), bytes, nullptr, nullptr);
  return true;
}

bool ReadEntryName(void* archive, std::string* name) {
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  // minizip does not terminate a name that fills the buffer: one byte more.
  std::vector<char> buffer(info.size_filename + 1, '\0');
  if (unzGetCurrentFileInfo64(archive, &info, buffer.data(), static_cast<uLong>(buffer.size()), nullptr, 0, nullptr,
                              0) != UNZ_OK) {
    return false;
  }
  std::string raw(buffer.data(), info.size_filename);
  if (info.flag & kUtf8NameFlag) return Utf8ToGbk(raw, name);
  *name = std::move(raw);
  return true;
}

bool WriteAll(HANDLE file, const char* data, DWORD size) {
  while (size > 0) {
    DWORD wrote = 0;
    if (!WriteFile(file, data, size, &wrote, nullptr) || wrote == 0) return false;
    data += wrote;
    size -= wrote;
  }
  return true;
}

void ClearReadOnly(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
}

// Streams the current entry into `path`. Removes what it wrote on failure.
bool WriteEntry(void* archive, const std::string& path, std::vector<char>& buffer) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
  ClearReadOnly(path);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    unzCloseCurrentFile(archive);
    return false;
  }
  bool ok = true;
  for (;;) {
    int got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (!WriteAll(file, buffer.data(), static_cast<DWORD>(got))) {
      ok = false;
      break;
    }
  }
  // Closing the entry compares the checksum of everything read.
  if (unzCloseCurrentFile(archive) != UNZ_OK) ok = false;
  ok = CloseHandle(file) && ok;
  if (!ok) DeleteFileA(path.c_str());
  return ok;
}

bool WriteEntryWhole(void* archive, const std::string& path, std::vector<char>& buffer) {
  std::string temporary = path + ".extracting";
  if (!WriteEntry(archive, temporary, buffer)) return false;
  ClearReadOnly(path);
  if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool Extract(std::string_view archivePath, std::string_view destination, Writing writing) {
  std::string root(destination);
  while (root.size() > 3 && text::EndsWith(root, "\\")) root.pop_back();
  if (!folder_ops::CreateFolderTree(root)) return false;

  zlib_filefunc64_def io;
  fill_win32_filefunc64A(&io);
  std::string path(archivePath);
  Archive archive(unzOpen2_64(path.c_str(), &io));
  if (!archive) return false;

  std::vector<char> buffer(kChunk);
  int step = unzGoToFirstFile(archive.get());
  for (; step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
    std::string name;
    if (!ReadEntryName(archive.get(), &name)) return false;
    std::optional<archive_entry::Target> target = archive_entry::TargetOf(name);
    if (!target) continue;  // would land outside the destination
    std::string full = root + "\\" + target->relativePath;
    if (target->folder) {
      if (!folder_ops::CreateFolderTree(full)) return false;
      continue;
    }
    size_t cut = full.size();
    // The parent is everything before the last separator (character-wise).
    for (size_t at = root.size(); at < full.size(); at += text::CharLength(full, at)) {
      if (full[at] == '\\') cut = at;
    }
    if (cut > root.size() && !folder_ops::IsFolder(full.substr(0, cut)) &&
        !folder_ops::CreateFolderTree(full.substr(0, cut))) {
      return false;
    }
    bool ok = writing == Writing::WholeFiles ? WriteEntryWhole(archive.get(), full, buffer)
                                             : WriteEntry(archive.get(), full, buffer);
    if (!ok) return false;
  }
  return step == UNZ_END_OF_LIST_OF_FILE;
}

}  // namespace archive_extraction
