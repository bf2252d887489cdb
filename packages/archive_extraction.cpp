#include "packages/archive_extraction.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/folder_ops.h"
#include "base/text.h"
#include "base/win_handles.h"
#include "packages/archive_entry_name.h"
#include "packages/zip_archive.h"
#include "packages/zip_directory.h"

namespace archive_extraction {
namespace {

constexpr unsigned kChunk = 256 * 1024;

// The entry's name in code page 936. An entry flagged as UTF-8 whose name
// that code page cannot hold fails rather than becoming a "?" name.
Outcome ReadEntryName(void* archive, std::string* name, unz_file_info64& info) {
  switch (zip_archive::ReadCurrentEntry(archive, info, name)) {
    case zip_archive::EntryName::kOk:
      return Outcome::kOk;
    case zip_archive::EntryName::kNotInCodePage:
      return Outcome::kNameNotGbk;
    case zip_archive::EntryName::kUnreadable:
      break;
  }
  return Outcome::kUnreadable;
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

// Whether the game can read the current entry's data (its method and
// password bit, as the central directory states them); kOk when it can.
Outcome StorageOutcome(const unz_file_info64& info) {
  switch (zip_directory::StorageOf(static_cast<uint16_t>(info.compression_method), static_cast<uint16_t>(info.flag))) {
    case zip_directory::Storage::kReadable:
      break;
    case zip_directory::Storage::kUnsupportedMethod:
      return Outcome::kUnsupportedMethod;
    case zip_directory::Storage::kEncrypted:
      return Outcome::kEncrypted;
  }
  return Outcome::kOk;
}

// The failure of an entry the game cannot read.
Failure StorageFailure(Outcome outcome, std::string name, const unz_file_info64& info) {
  Failure failure;
  failure.outcome = outcome;
  failure.entry = std::move(name);
  if (outcome == Outcome::kUnsupportedMethod) failure.method = static_cast<uint16_t>(info.compression_method);
  return failure;
}

// Where the work through the archive file stands, for a progress report:
// the place of the current entry's data in the file plus the share of it
// that its bytes read so far stand for. `report` answers whether to go on.
struct ProgressPoint {
  std::function<bool(uint64_t done, uint64_t total)> report;
  uint64_t archiveSize = 0;
  uint64_t entryStart = 0;
  uint64_t compressed = 0, uncompressed = 0;  // as the directory states them

  bool Tell(uint64_t readSoFar) const {
    if (!report) return true;
    uint64_t within = uncompressed == 0 ? compressed : compressed * std::min(readSoFar, uncompressed) / uncompressed;
    return report(std::min(entryStart + within, archiveSize), archiveSize);
  }
};

// What reading one entry's data found.
enum class Data {
  kOk,
  kChecksum,     // inflated whole to its stated size; only the CRC-32 differs
  kDamaged,      // cannot be inflated, or ends before its stated size
  kWriteFailed,
  kCancelled,
};

Outcome OutcomeOf(Data data) {
  switch (data) {
    case Data::kOk:
    case Data::kCancelled:
      return Outcome::kOk;
    case Data::kChecksum:
    case Data::kDamaged:
      return Outcome::kDamaged;
    case Data::kWriteFailed:
      break;
  }
  return Outcome::kWriteFailed;
}

// Decompresses the current entry, writing it to `file` unless that is null.
// Closing the entry compares the checksum of everything read; minizip
// checks it only once the stated size has been read, so the size is
// counted here too: a deflated stream that ends early would otherwise pass.
Data CopyEntryData(void* archive, HANDLE file, std::vector<char>& buffer, ProgressPoint& point) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) return Data::kDamaged;
  // Where this entry's data starts in the file (the directory's own place,
  // unzGetOffset64, lies at the archive's end).
  point.entryStart = unzGetCurrentFileZStreamPos64(archive);
  Data data = Data::kOk;
  uint64_t read = 0;
  for (;;) {
    int got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) data = Data::kDamaged;
    if (got <= 0) break;
    read += static_cast<uint64_t>(got);
    if (file && !atomic_file::WriteAll(file, std::string_view(buffer.data(), static_cast<size_t>(got)))) {
      data = Data::kWriteFailed;
      break;
    }
    if (!point.Tell(read)) {
      data = Data::kCancelled;
      break;
    }
  }
  int closed = unzCloseCurrentFile(archive);
  if (data == Data::kOk && read != point.uncompressed) data = Data::kDamaged;
  if (data == Data::kOk && closed == UNZ_CRCERROR) data = Data::kChecksum;
  if (data == Data::kOk && closed != UNZ_OK) data = Data::kDamaged;
  return data;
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
Outcome WriteEntry(void* archive, const std::string& path, std::vector<char>& buffer, ProgressPoint& point) {
  win::UniqueFile file = CreateReplacing(path);
  if (!file) return Outcome::kWriteFailed;
  Outcome outcome = OutcomeOf(CopyEntryData(archive, file.get(), buffer, point));
  if (!file.Reset() && outcome == Outcome::kOk) outcome = Outcome::kWriteFailed;
  if (outcome != Outcome::kOk) files::Delete(path);
  return outcome;
}

// Writes the entry beside `path` and replaces `path` with it only once its
// checksum has passed.
Outcome WriteEntryWhole(void* archive, const std::string& path, std::vector<char>& buffer,
                        ProgressPoint& point) {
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
                const Progress& progress, Failure* failure) {
  Failure ignored;
  Failure& said = failure ? *failure : ignored;
  said = Failure();
  // Ends the extraction, naming the entry that failed (none for the archive
  // as a whole).
  auto fail = [&said](Outcome outcome, std::string entry = {}) {
    said.outcome = outcome;
    said.entry = std::move(entry);
    said.checksumOnly = false;
    return outcome;
  };

  const bool makeFolders = writing != Writing::Nothing;
  std::string root(destination);
  while (root.size() > 3 && text::EndsWith(root, "\\")) root.pop_back();
  if (makeFolders && !folder_ops::CreateFolderTree(root)) return fail(Outcome::kWriteFailed);

  zip_archive::Reader archive = zip_archive::OpenForReading(std::string(archivePath));
  if (!archive) return fail(Outcome::kUnreadable);

  std::vector<char> buffer(kChunk);
  ProgressPoint point;
  if (progress) {
    point.report = [&progress](uint64_t done, uint64_t total) {
      progress(done, total);
      return true;
    };
    point.archiveSize = files::Size(archivePath);
  }
  // The first entry whose data only fails its checksum, when the walk goes
  // on past it (FoldersOnly).
  std::string firstChecksum;
  // Entries of one folder usually follow each other: remember the last
  // folder known to exist instead of asking the file system for each file.
  std::string knownFolder = root;
  int step = unzGoToFirstFile(archive.get());
  for (; step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
    std::string name;
    unz_file_info64 info;
    if (Outcome named = ReadEntryName(archive.get(), &name, info); named != Outcome::kOk) return fail(named, name);
    std::optional<archive_entry::Target> target = archive_entry::TargetOf(name);
    // An archive that tries to write outside its folder is refused whole.
    if (!target) return fail(Outcome::kUnsafeEntry, name);
    std::string full = root + "\\" + target->relativePath;
    if (target->folder) {
      if (makeFolders && full != knownFolder && !folder_ops::CreateFolderTree(full)) {
        return fail(Outcome::kWriteFailed, name);
      }
      knownFolder = full;
      continue;
    }
    if (Outcome storage = StorageOutcome(info); storage != Outcome::kOk) {
      said = StorageFailure(storage, std::move(name), info);
      return storage;
    }
    point.compressed = info.compressed_size;
    point.uncompressed = info.uncompressed_size;
    std::string parent = ParentOf(full, root.size());
    if (makeFolders && parent != knownFolder) {
      if (!folder_ops::CreateFolderTree(parent)) return fail(Outcome::kWriteFailed, name);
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
      case Writing::Nothing: {
        Data data = CopyEntryData(archive.get(), nullptr, buffer, point);
        if (data == Data::kChecksum) {
          if (firstChecksum.empty()) firstChecksum = name;
          continue;
        }
        outcome = OutcomeOf(data);
        break;
      }
    }
    if (outcome != Outcome::kOk) return fail(outcome, name);
  }
  if (step != UNZ_END_OF_LIST_OF_FILE) return fail(Outcome::kUnreadable, firstChecksum);
  if (!firstChecksum.empty()) {
    fail(Outcome::kDamaged, firstChecksum);
    said.checksumOnly = true;
    return Outcome::kDamaged;
  }
  if (progress) progress(point.archiveSize, point.archiveSize);
  return Outcome::kOk;
}

Verification Verify(std::string_view archivePath, const std::function<bool(uint64_t done, uint64_t total)>& keepGoing) {
  Verification result;
  Failure& said = result.failure;
  zip_archive::Reader archive = zip_archive::OpenForReading(std::string(archivePath));
  if (!archive) {
    said.outcome = Outcome::kUnreadable;
    return result;
  }
  std::vector<char> buffer(kChunk);
  ProgressPoint point;
  point.report = keepGoing;
  point.archiveSize = files::Size(archivePath);
  int step = unzGoToFirstFile(archive.get());
  for (; step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
    std::string name;
    unz_file_info64 info;
    if (ReadEntryName(archive.get(), &name, info) == Outcome::kUnreadable) {
      said.outcome = Outcome::kUnreadable;
      return result;
    }
    // Folder entries hold no data; any other the game must be able to read.
    std::optional<archive_entry::Target> target = archive_entry::TargetOf(name);
    if (Outcome storage = StorageOutcome(info); storage != Outcome::kOk && !(target && target->folder)) {
      said = StorageFailure(storage, std::move(name), info);
      return result;
    }
    point.compressed = info.compressed_size;
    point.uncompressed = info.uncompressed_size;
    Data data = CopyEntryData(archive.get(), nullptr, buffer, point);
    if (data == Data::kCancelled) {
      result.cancelled = true;
      return result;
    }
    if (data != Data::kOk) {
      said.outcome = Outcome::kDamaged;
      said.entry = name;
      said.checksumOnly = data == Data::kChecksum;
      return result;
    }
    // Many small entries read in less than a chunk each: asked between them too.
    if (!point.Tell(info.uncompressed_size)) {
      result.cancelled = true;
      return result;
    }
  }
  if (step != UNZ_END_OF_LIST_OF_FILE) said.outcome = Outcome::kUnreadable;
  if (keepGoing) keepGoing(point.archiveSize, point.archiveSize);
  return result;
}

}  // namespace archive_extraction
