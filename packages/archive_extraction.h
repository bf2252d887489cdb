// Unpacking a ZIP archive (stored and deflated entries) into a folder,
// streaming each entry to disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace archive_extraction {

enum class Writing {
  // Each file is written under its own name (scratch folders).
  Direct,
  // Each file goes to a temporary name beside it and replaces the old file
  // with one rename once its checksum has been verified: a file of the game
  // is never left half written or damaged. A file that already holds the
  // entry's bytes (same size and checksum) is left as it is.
  WholeFiles,
  // Only the folders are made, for every folder entry and every file's
  // folder, exactly as a full unpacking makes them; each file's data is
  // decompressed and checked but not written. For looking at a package's
  // layout without writing (and later deleting) thousands of files.
  FoldersOnly,
};

enum class Outcome {
  kOk,
  kUnreadable,   // no such file, not a ZIP archive, or its directory is cut off
  kDamaged,      // an entry's data fails its checksum or ends early
  kUnsafeEntry,  // an entry would land outside the destination (archive_entry_name.h)
  kNameNotGbk,   // an entry's UTF-8 name holds characters code page 936 lacks
  kWriteFailed,  // a folder or file could not be written (disk full, path too long)
};

// Creates `destination` with its parents, then writes every entry below it
// under the entry's relative name ("/" and "\" separate folders; names
// flagged as UTF-8 are converted to code page 936). Folder entries create
// folders; a file that exists is replaced, read-only or not. Stops at the
// first entry that fails, the failing file removed, and keeps what it wrote
// before: callers unpack into the scratch folder and reset it on failure.
// `progress`, when given, hears how many bytes of the archive file have been
// worked through, of how many.
using Progress = std::function<void(uint64_t done, uint64_t total)>;
Outcome Extract(std::string_view archivePath, std::string_view destination, Writing writing = Writing::Direct,
                const Progress& progress = {});

}  // namespace archive_extraction
