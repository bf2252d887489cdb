#include "packages/archive_extraction.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/file_system.h"
#include "base/folder_ops.h"
#include "base/text.h"
#include "base/win_handles.h"
#include "packages/archive_entry_name.h"
#include "packages/zip_archive.h"

namespace archive_extraction {
namespace {

constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr unsigned kChunk = 256 * 1024;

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

// The entry's name in code page 936. An entry flagged as UTF-8 whose name
// that code page cannot hold fails rather than becoming a "?" name.
Outcome ReadEntryName(void* archive, std::string* name, unz_file_info64& info) {
  if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return Outcome::kUnreadable;
  }
  // minizip does not terminate a name that fills the buffer: one byte more.
  std::vector<char> buffer(info.size_filename + 1, '\0');
  if (unzGetCurrentFileInfo64(archive, &info, buffer.data(), static_cast<uLong>(buffer.size()), nullptr, 0, nullptr,
                              0) != UNZ_OK) {
    return Outcome::kUnreadable;
  }
  std::string raw(buffer.data(), info.size_filename);
  if (info.flag & kUtf8NameFlag) return Utf8ToGbk(raw, name) ? Outcome::kOk : Outcome::kNameNotGbk;
  *name = std::move(raw);
  return Outcome::kOk;
}

void ClearReadOnly(const std::string& path) {
  DWORD attributes = files::Attributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    files::SetAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  }
}

win::UniqueFile CreateReplacing(const std::string& path) {
  // A read-only file loses its attribute before it is replaced (asked first:
  // Wine running as root would write through the attribute and keep it).
  ClearReadOnly(path);
  return win::UniqueFile(
      files::Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
}

// Where the work through the archive file stands, for a progress report:
// the current entry's place in the file plus the share of its compressed
// data that its bytes read so far stand for.
struct ProgressPoint {
  const Progress* report = nullptr;
  uint64_t archiveSize = 0;
  uint64_t entryStart = 0;
  uint64_t compressed = 0, uncompressed = 0;

  void Tell(uint64_t readSoFar) const {
    if (!report || !*report) return;
    uint64_t within = uncompressed == 0 ? compressed : compressed * std::min(readSoFar, uncompressed) / uncompressed;
    (*report)(std::min(entryStart + within, archiveSize), archiveSize);
  }
};

// Decompresses the current entry, writing it to `file` unless that is null.
// Closing the entry compares the checksum of everything read: damaged data
// and a truncated entry both end in kDamaged.
Outcome CopyEntryData(void* archive, HANDLE file, std::vector<char>& buffer, const ProgressPoint& point) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) return Outcome::kDamaged;
  Outcome outcome = Outcome::kOk;
  uint64_t read = 0;
  for (;;) {
    int got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) outcome = Outcome::kDamaged;
    if (got <= 0) break;
    read += static_cast<uint64_t>(got);
    point.Tell(read);
    if (file && !atomic_file::WriteAll(file, std::string_view(buffer.data(), static_cast<size_t>(got)))) {
      outcome = Outcome::kWriteFailed;
      break;
    }
  }
  if (unzCloseCurrentFile(archive) != UNZ_OK && outcome == Outcome::kOk) outcome = Outcome::kDamaged;
  return outcome;
}

// Whether the file at `path` already holds `size` bytes with checksum `crc`.
bool SameFile(const std::string& path, const unz_file_info64& info, std::vector<char>& buffer) {
  win::UniqueFile file(files::Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  if (!file) return false;
  LARGE_INTEGER size;
  bool same = GetFileSizeEx(file.get(), &size) && static_cast<ZPOS64_T>(size.QuadPart) == info.uncompressed_size;
  uLong crc = crc32(0L, Z_NULL, 0);
  DWORD got = 0;
  while (same && ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), got);
  }
  return same && crc == info.crc;
}

// Streams the current entry into `path`. Removes what it wrote on failure.
Outcome WriteEntry(void* archive, const std::string& path, std::vector<char>& buffer, const ProgressPoint& point) {
  win::UniqueFile file = CreateReplacing(path);
  if (!file) return Outcome::kWriteFailed;
  Outcome outcome = CopyEntryData(archive, file.get(), buffer, point);
  if (!file.Reset() && outcome == Outcome::kOk) outcome = Outcome::kWriteFailed;
  if (outcome != Outcome::kOk) files::Delete(path);
  return outcome;
}

// Writes the entry beside `path` and replaces `path` with it only once its
// checksum has passed.
Outcome WriteEntryWhole(void* archive, const std::string& path, std::vector<char>& buffer,
                        const ProgressPoint& point) {
  std::string temporary = path + ".extracting";
  Outcome outcome = WriteEntry(archive, temporary, buffer, point);
  if (outcome != Outcome::kOk) return outcome;
  // A read-only file is replaced like any other.
  ClearReadOnly(path);
  return atomic_file::Commit(temporary, path) ? Outcome::kOk : Outcome::kWriteFailed;
}

// The folder part of `full` (everything before its last separator, walking
// characters: a GBK trail byte may be a backslash), or `root` itself.
std::string ParentOf(const std::string& full, size_t rootSize) {
  size_t cut = full.size();
  for (size_t at = rootSize; at < full.size(); at += text::CharLength(full, at)) {
    if (full[at] == '\\') cut = at;
  }
  return full.substr(0, cut);
}

}  // namespace

Outcome Extract(std::string_view archivePath, std::string_view destination, Writing writing,
                const Progress& progress) {
  std::string root(destination);
  while (root.size() > 3 && text::EndsWith(root, "\\")) root.pop_back();
  if (!folder_ops::CreateFolderTree(root)) return Outcome::kWriteFailed;

  zip_archive::Reader archive = zip_archive::OpenForReading(std::string(archivePath));
  if (!archive) return Outcome::kUnreadable;

  std::vector<char> buffer(kChunk);
  ProgressPoint point;
  point.report = &progress;
  if (progress) point.archiveSize = files::Size(archivePath);
  // Entries of one folder usually follow each other: remember the last
  // folder known to exist instead of asking the file system for each file.
  std::string knownFolder = root;
  int step = unzGoToFirstFile(archive.get());
  for (; step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
    std::string name;
    unz_file_info64 info;
    if (Outcome named = ReadEntryName(archive.get(), &name, info); named != Outcome::kOk) return named;
    std::optional<archive_entry::Target> target = archive_entry::TargetOf(name);
    // An archive that tries to write outside its folder is refused whole.
    if (!target) return Outcome::kUnsafeEntry;
    std::string full = root + "\\" + target->relativePath;
    if (target->folder) {
      if (full != knownFolder && !folder_ops::CreateFolderTree(full)) return Outcome::kWriteFailed;
      knownFolder = full;
      continue;
    }
    point.entryStart = unzGetOffset64(archive.get());
    point.compressed = info.compressed_size;
    point.uncompressed = info.uncompressed_size;
    std::string parent = ParentOf(full, root.size());
    if (parent != knownFolder) {
      if (!folder_ops::CreateFolderTree(parent)) return Outcome::kWriteFailed;
      knownFolder = parent;
    }
    Outcome outcome = Outcome::kOk;
    switch (writing) {
      case Writing::Direct:
        outcome = WriteEntry(archive.get(), full, buffer, point);
        break;
      case Writing::WholeFiles:
        if (!SameFile(full, info, buffer)) outcome = WriteEntryWhole(archive.get(), full, buffer, point);
        break;
      case Writing::FoldersOnly:
        outcome = CopyEntryData(archive.get(), nullptr, buffer, point);
        break;
    }
    if (outcome != Outcome::kOk) return outcome;
  }
  if (step != UNZ_END_OF_LIST_OF_FILE) return Outcome::kUnreadable;
  if (progress) progress(point.archiveSize, point.archiveSize);
  return Outcome::kOk;
}

}  // namespace archive_extraction
