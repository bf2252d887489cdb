// Reading what the check (mount_check.h) looks at from the game folder, and
// its optional pass over the mounted packages' data. Both only read: they
// may run on any thread, beside the operation worker.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "packages/mount_check.h"

namespace mount_check_scan {

// The mount list, the Skins folder, and each mounted package of it with
// its champion (content_conflicts::HeroOf), its central directory (through
// contents_cache.h: unchanged packages are not read again) and any damage
// already known of it.
mount_check::State Read(const std::string& game);

// Reads all data of every mounted package whose directory could be read
// and checks each entry's CRC-32 and size; the first bad entry of a package
// becomes its damagedEntry (and is noted in the cache, so that later checks
// without this pass still show it). An entry the game cannot read (another
// compression method, a password) is no damage: the directory tells it. `keepGoing` hears the bytes worked
// through of all packages together, after every entry and every 256 KB of
// data (keep it cheap: a window posts its progress at its own pace); when
// it returns false the pass stops. False when it was stopped.
bool CheckData(const std::string& game, mount_check::State& state,
               const std::function<bool(uint64_t done, uint64_t total)>& keepGoing = {});

}  // namespace mount_check_scan
