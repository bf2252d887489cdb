// Unpacking a ZIP archive (stored and deflated entries) into a folder,
// streaming each entry to disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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
  // layout without writing (and later deleting) thousands of files. An entry
  // whose data only fails its CRC-32 does not stop the walk: the rest of the
  // archive is still looked at, so that Failure can tell a package whose
  // only fault is that (Failure::checksumOnly).
  FoldersOnly,
  // Nothing is made: each file's data is checked as FoldersOnly checks it
  // (going on past CRC-32 failures). For reading back a copy of an archive
  // that has been checked already; `destination` is not used.
  Nothing,
};

enum class Outcome {
  kOk,
  kUnreadable,   // no such file, not a ZIP archive, or its directory is cut off
  kDamaged,      // an entry's data fails its checksum, cannot be inflated, or ends early
  kUnsafeEntry,  // an entry would land outside the destination (archive_entry_name.h)
  kNameNotGbk,   // an entry's UTF-8 name holds characters code page 936 lacks
  // An entry's data is whole as far as anyone can tell, yet the game cannot
  // read it (zip_directory::StorageOf): checked before its data is read.
  kUnsupportedMethod,  // compressed otherwise than stored or deflated
  kEncrypted,          // behind a password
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

// Why an archive failed, for a box that names the entry to the player.
struct Failure {
  Outcome outcome = Outcome::kOk;
  // The first bad entry's name (code page 936; for kNameNotGbk with "?" for
  // what it cannot hold); empty when the archive itself failed (kUnreadable
  // at its opening, kWriteFailed of the destination).
  std::string entry;
  // kDamaged only: every damaged entry inflated whole to its stated size
  // and only its CRC-32 differs, every name is safe, and the archive was
  // read to its end. Known only after Writing::FoldersOnly, which goes on
  // past such entries.
  bool checksumOnly = false;
  // kUnsupportedMethod only: the entry's compression method.
  uint16_t method = 0;
};

// `failure`, when given, receives what went wrong (outcome kOk on success).
Outcome Extract(std::string_view archivePath, std::string_view destination, Writing writing = Writing::Direct,
                const Progress& progress = {}, Failure* failure = nullptr);

// Reads every entry's data of the archive and checks it against its CRC-32
// and size, writing nothing; stops at the first bad entry. `keepGoing`
// hears the bytes of the archive worked through, of how many, a few times
// per entry at most; returning false stops the check (the result is then
// kOk with `cancelled` set).
struct Verification {
  Failure failure;
  bool cancelled = false;
};
Verification Verify(std::string_view archivePath,
                    const std::function<bool(uint64_t done, uint64_t total)>& keepGoing = {});

}  // namespace archive_extraction
