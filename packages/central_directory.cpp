/*
 * Finds a ZIP archive's directory from the tail of the file and turns its entries into a
 * package_contents::Contents. Both public functions open the file and call Locate; BytesInFront
 * stops there, while Read loads the directory, parses it and passes each entry to a Builder. A
 * failure on the way to the entries ends in Finish(false), so the caller of Read gets a Contents
 * in either case.
 */
#include "packages/central_directory.h"

#include <windows.h>

#include <algorithm>

#include "base/file_system.h"
#include "base/win_handles.h"
#include "packages/archive_entry_name.h"
#include "packages/zip_archive.h"
#include "packages/zip_directory.h"

namespace central_directory {
namespace {

// In bytes: 268,435,456. The size compared with it comes from the archive itself, so the check
// must precede ReadAt, which allocates the full count before reading.
constexpr uint64_t kLargestDirectory = 256u << 20;

// `count` bytes of the file from `at`; false when they are not all there.
bool ReadAt(HANDLE file, uint64_t at, size_t count, std::string* bytes) {
  bytes->resize(count);
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(at);
  if (!SetFilePointerEx(file, to, nullptr, FILE_BEGIN)) return false;
  size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    // ReadFile counts in a DWORD; capping each request at 1 GiB keeps the cast from cutting off a
    // larger size_t.
    DWORD ask = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    // A successful read of 0 bytes means the end of the file; without this test the loop would
    // never end.
    if (!ReadFile(file, bytes->data() + done, ask, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

// Opens the archive at `path` as the game reads it: beside the game and
// other readers.
win::UniqueFile OpenShared(const std::string& path) {
  return win::UniqueFile(
      files::Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING));
}

// Where the directory of the open archive lies, from its end record.
std::optional<zip_directory::Location> Locate(HANDLE file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return std::nullopt;
  const uint64_t fileSize = static_cast<uint64_t>(size.QuadPart);
  // A file shorter than kTailBytes is read whole, so the subtraction below gives offset 0 instead
  // of wrapping around.
  const uint64_t tailSize = std::min<uint64_t>(fileSize, zip_directory::kTailBytes);
  std::string tail;
  if (!ReadAt(file, fileSize - tailSize, static_cast<size_t>(tailSize), &tail)) return std::nullopt;
  return zip_directory::Locate(tail, fileSize);
}

}  // namespace

std::optional<uint64_t> BytesInFront(const std::string& path) {
  win::UniqueFile file = OpenShared(path);
  std::optional<zip_directory::Location> at = file ? Locate(file.get()) : std::nullopt;
  if (!at) return std::nullopt;
  return at->prefix;
}

package_contents::Contents Read(const std::string& path) {
  package_contents::Builder builder;
  win::UniqueFile file = OpenShared(path);
  if (!file) return builder.Finish(false);
  std::string directory;
  std::optional<zip_directory::Location> at = Locate(file.get());
  // Millions of entries are no skin package: not read into memory.
  if (!at || at->size > kLargestDirectory ||
      !ReadAt(file.get(), at->offset, static_cast<size_t>(at->size), &directory)) {
    return builder.Finish(false);
  }
  std::optional<std::vector<zip_directory::Entry>> entries = zip_directory::Parse(directory, at->entries);
  if (!entries) return builder.Finish(false);
  builder.Reserve(entries->size());
  // The first file the game cannot read, as an import names it.
  std::string unreadable;
  uint16_t unreadableMethod = 0, unreadableFlags = 0;
  for (const zip_directory::Entry& entry : *entries) {
    // Declared outside the branch because `name` may view it until the end of this pass.
    std::string converted;
    std::string_view name = entry.name;
    bool convertible = true;
    if (entry.utf8) {
      convertible = zip_archive::NameInCodePage(std::string(entry.name), true, &converted) == zip_archive::EntryName::kOk;
      name = converted;
    }
    builder.Add(name, entry.size, entry.crc, convertible);
    // An empty `unreadable` means none found yet, so later entries cannot replace the first.
    if (unreadable.empty() && zip_directory::StorageOf(entry.method, entry.flags) != zip_directory::Storage::kReadable) {
      std::optional<archive_entry::Target> target = archive_entry::TargetOf(name);
      // Folder entries are passed over; a name that yields no target still counts as a file.
      if (!target || !target->folder) {
        unreadable = std::string(name);
        unreadableMethod = entry.method;
        unreadableFlags = entry.flags;
      }
    }
  }
  package_contents::Contents contents = builder.Finish(true);
  contents.firstUnreadableData = std::move(unreadable);
  contents.unreadableMethod = unreadableMethod;
  contents.unreadableFlags = unreadableFlags;
  return contents;
}

}  // namespace central_directory
