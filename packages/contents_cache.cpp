/*
 * Keeps the parsed central directory of each archive in memory, together with any damage noted for
 * it. Every lookup by path goes through one step that compares the file's present identity with
 * the stored one and reads the directory again if they differ, so contents and damage notes always
 * belong to the same state of the file. One mutex guards it all.
 */
#include "packages/contents_cache.h"

#include <unordered_set>

#include "base/file_identity.h"
#include "base/text.h"
#include "packages/central_directory.h"

namespace contents_cache {
namespace {

// Windows file names ignore the case of ASCII letters.
std::string KeyOf(std::string_view path) {
  std::string key(path);
  for (size_t at = 0; at < key.size();) {
    size_t n = text::CharLength(key, at);
    // Longer characters are stepped over whole, so none of their bytes is changed.
    if (n == 1) key[at] = text::FoldAscii(key[at]);
    at += n;
  }
  return key;
}

}  // namespace

// The pointer is good only while lock_ is held, since a later call may erase the slot.
Cache::Slot* Cache::Current(std::string_view path) {
  std::string key = KeyOf(path);
  std::optional<files::Identity> now = files::IdentityOf(path);
  if (!now) {
    slots_.erase(key);
    return nullptr;
  }
  Slot& slot = slots_[key];
  if (slot.contents && slot.identity == *now) return &slot;
  // Starting from an empty slot also drops the damage noted for the previous file.
  slot = Slot();
  // The identity was taken before the read, so a file replaced in between no longer matches and is
  // read again next time.
  slot.identity = *now;
  slot.contents = std::make_shared<const package_contents::Contents>(central_directory::Read(std::string(path)));
  ++reads_;
  return &slot;
}

std::shared_ptr<const package_contents::Contents> Cache::Get(std::string_view path) {
  // The directory is read under the lock: the operation worker is the only
  // reader in practice, and two readers of one file would only read twice.
  std::lock_guard<std::mutex> hold(lock_);
  Slot* slot = Current(path);
  return slot ? slot->contents : nullptr;
}

void Cache::NoteDamaged(std::string_view path, std::string entry) {
  std::lock_guard<std::mutex> hold(lock_);
  if (Slot* slot = Current(path)) slot->damagedEntry = std::move(entry);
}

void Cache::NoteIntact(std::string_view path) {
  std::lock_guard<std::mutex> hold(lock_);
  if (Slot* slot = Current(path)) slot->damagedEntry.clear();
}

std::optional<files::Identity> Cache::IdentityOf(std::string_view path) {
  std::lock_guard<std::mutex> hold(lock_);
  Slot* slot = Current(path);
  return slot ? std::optional<files::Identity>(slot->identity) : std::nullopt;
}

std::string Cache::DamagedEntry(std::string_view path) {
  std::lock_guard<std::mutex> hold(lock_);
  Slot* slot = Current(path);
  return slot ? slot->damagedEntry : std::string();
}

void Cache::KeepOnly(const std::vector<std::string>& paths) {
  std::unordered_set<std::string> kept;
  for (const std::string& path : paths) kept.insert(KeyOf(path));
  std::lock_guard<std::mutex> hold(lock_);
  for (auto at = slots_.begin(); at != slots_.end();) {
    at = kept.count(at->first) ? std::next(at) : slots_.erase(at);
  }
}

size_t Cache::Reads() const {
  std::lock_guard<std::mutex> hold(lock_);
  return reads_;
}

void Cache::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  // reads_ is left as it is and goes on counting.
  slots_.clear();
}

Cache& Shared() {
  static Cache cache;
  return cache;
}

}  // namespace contents_cache
