// What each package holds, kept in memory between refreshes: a package's
// central directory is read again only when the file there is another one
// (file_identity.h: not only its size and last-write time, which a copy
// extracted again from the same download keeps, but its index on the volume
// and its change time), so looking at every mounted package after each
// refresh costs one attribute query per package.
//
// Kept in memory only, not under Config: a run reads each package it needs
// once (on the operation worker, never holding up the list), and a cache
// file would be one more thing that can go stale or be damaged while
// telling the player about damage.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/file_identity.h"
#include "packages/package_contents.h"

namespace contents_cache {

class Cache {
 public:
  // The contents of the archive at `path`; null when no file is there.
  std::shared_ptr<const package_contents::Contents> Get(std::string_view path);

  // A fault of the archive's data found by reading it (an import that went
  // ahead on the player's word, or a check): kept with the file as it is
  // now, forgotten when the file changes.
  void NoteDamaged(std::string_view path, std::string entry);
  // A read of the whole file found no fault: it replaces every earlier
  // finding about the file as it is now.
  void NoteIntact(std::string_view path);
  // The entry noted for the file as it is now; empty when none.
  std::string DamagedEntry(std::string_view path);

  // The file at `path` as it is now (file_identity.h); nothing when no file
  // is there.
  std::optional<files::Identity> IdentityOf(std::string_view path);

  // Forgets every file but those of `paths` (packages deleted or renamed).
  void KeepOnly(const std::vector<std::string>& paths);

  // How many central directories have been read so far (benchmarks, tests).
  size_t Reads() const;
  void Clear();

 private:
  struct Slot {
    files::Identity identity;
    std::shared_ptr<const package_contents::Contents> contents;
    std::string damagedEntry;
  };
  // The slot of the file as it is now, its directory read when it is new or
  // has changed; null (and no slot kept) when no file is there. Holding
  // lock_.
  Slot* Current(std::string_view path);

  mutable std::mutex lock_;
  std::unordered_map<std::string, Slot> slots_;  // by path, ASCII letters folded
  size_t reads_ = 0;
};

// The program's one cache.
Cache& Shared();

}  // namespace contents_cache
