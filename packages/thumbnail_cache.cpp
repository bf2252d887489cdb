#include "packages/thumbnail_cache.h"

#include <windows.h>

#include <vector>

#include "base/atomic_file.h"
#include "base/file_identity.h"
#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/folder_ops.h"
#include "base/settings.h"
#include "base/win_handles.h"

namespace thumbnail_cache {
namespace {

uint64_t Number(const FILETIME& t) { return uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; }

std::string PathIn(const std::string& folder, std::string_view name) { return folder + "\\" + std::string(name); }

// The whole file at `path`, when it is no larger than a cache file can be.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  win::UniqueFile file(files::Open(path, GENERIC_READ | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, OPEN_EXISTING));
  const bool touchable = file.valid();
  if (!touchable) file = win::UniqueFile(files::Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  if (!file) return std::nullopt;
  LARGE_INTEGER size;
  // The header and a picture of kMaxSide a side, at most.
  constexpr uint64_t kLargest = 64 + 4ull * thumbnail_cache_index::kMaxSide * thumbnail_cache_index::kMaxSide;
  if (!GetFileSizeEx(file.get(), &size) || static_cast<uint64_t>(size.QuadPart) > kLargest) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    DWORD ask = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    if (!ReadFile(file.get(), bytes.data() + done, ask, &got, nullptr) || got == 0) return std::nullopt;
    done += got;
  }
  // Used now: its last-write time is what the pruning goes by (the
  // last-access time is not kept by every volume).
  if (touchable) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    SetFileTime(file.get(), nullptr, nullptr, &now);
  }
  return bytes;
}

}  // namespace

std::string Folder() { return settings::ConfigFolder() + "\\" + std::string(thumbnail_cache_index::kFolder); }

std::optional<PackageFile> Describe(const std::string& path) {
  // The identity, not only size and time: a package extracted again from
  // its download keeps those, and its old thumbnail would pass for its own.
  std::optional<files::Identity> identity = files::IdentityOf(path);
  if (!identity) return std::nullopt;
  PackageFile file;
  size_t slash = path.find_last_of("\\/");
  file.name = slash == std::string::npos ? path : path.substr(slash + 1);
  file.size = identity->size;
  file.lastWrite = identity->lastWrite;
  file.changed = identity->changed;
  return file;
}

thumbnail_cache_index::Key KeyOf(const PackageFile& file, uint32_t maxSide) {
  thumbnail_cache_index::Key key;
  key.packageName = file.name;
  key.size = file.size;
  key.lastWrite = file.lastWrite;
  key.maxSide = maxSide;
  key.changed = file.changed;
  return key;
}

std::optional<thumbnail_cache_index::Thumbnail> Read(const std::string& folder, const thumbnail_cache_index::Key& key) {
  std::optional<std::string> bytes = ReadSmallFile(PathIn(folder, thumbnail_cache_index::FileName(key)));
  if (!bytes) return std::nullopt;
  return thumbnail_cache_index::Parse(*bytes, key);
}

bool Write(const std::string& folder, const thumbnail_cache_index::Key& key,
           const thumbnail_cache_index::Thumbnail& thumbnail, uint64_t limit) {
  if (!folder_ops::IsFolder(folder)) folder_ops::CreateFolderTree(folder);
  bool written =
      atomic_file::Write(PathIn(folder, thumbnail_cache_index::FileName(key)), thumbnail_cache_index::Serialize(key, thumbnail));
  Prune(folder, limit);
  return written;
}

void Prune(const std::string& folder, uint64_t limit) {
  std::vector<thumbnail_cache_index::CacheFile> cached;
  files::FolderListing listing(folder + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    if (e.IsFolder()) continue;
    std::string_view name = e.name;
    // A write cut off by a kill: nobody finishes it.
    if (name.size() > atomic_file::kWritingSuffix.size() && name.ends_with(atomic_file::kWritingSuffix) &&
        thumbnail_cache_index::IsCacheFileName(name.substr(0, name.size() - atomic_file::kWritingSuffix.size()))) {
      files::Delete(PathIn(folder, name));
      continue;
    }
    if (thumbnail_cache_index::IsCacheFileName(name)) cached.push_back({e.name, e.size, Number(e.lastWrite)});
  }
  for (size_t i : thumbnail_cache_index::ToDelete(cached, limit)) files::Delete(PathIn(folder, cached[i].name));
}

}  // namespace thumbnail_cache
