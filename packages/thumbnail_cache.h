// The thumbnail cache on disk, Config\预览缓存: one file per package and
// size asked (thumbnail_cache_index.h names them and gives their bytes),
// written whole through a temporary name, and pruned to
// thumbnail_cache_index::kLimitBytes, the least recently used first. A hit
// counts as a use. Everything here is only ever a copy: a file that cannot
// be read is a miss, a file that cannot be written is no error.
//
// Used by one thread at a time (the picture worker).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "packages/thumbnail_cache_index.h"

namespace thumbnail_cache {

// Config\预览缓存.
std::string Folder();

// What a key needs of the package file at `path` as it is now; nothing
// when no file is there.
struct PackageFile {
  std::string name;  // without its folder
  uint64_t size = 0;
  uint64_t lastWrite = 0;  // FILETIME, as one number
  uint64_t changed = 0;    // the change time (file_identity.h)
};
std::optional<PackageFile> Describe(const std::string& path);

// The key of `file` for thumbnails of a longest side of `maxSide`; it
// refers to `file`'s name.
thumbnail_cache_index::Key KeyOf(const PackageFile& file, uint32_t maxSide);

// The thumbnail kept in `folder` for `key`; nothing on a miss. A hit makes
// the file the most recently used.
std::optional<thumbnail_cache_index::Thumbnail> Read(const std::string& folder, const thumbnail_cache_index::Key& key);

// Keeps `thumbnail` for `key` in `folder` (made when missing), then prunes
// the folder to `limit` bytes. False when it could not be written.
bool Write(const std::string& folder, const thumbnail_cache_index::Key& key,
           const thumbnail_cache_index::Thumbnail& thumbnail, uint64_t limit = thumbnail_cache_index::kLimitBytes);

// Deletes the least recently used cache files of `folder` until the rest
// add up to at most `limit` bytes, and the temporary files a write cut off
// by a kill left. Other files of the folder are left alone.
void Prune(const std::string& folder, uint64_t limit = thumbnail_cache_index::kLimitBytes);

}  // namespace thumbnail_cache
