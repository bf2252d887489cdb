// Replacing a whole file so that a reader (the game, a killed and restarted
// copy of this program) finds either the old bytes or the new ones, never a
// part: the new content goes to a temporary name beside the file, is flushed
// to the disk, and one rename puts it in place.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace atomic_file {

// What `Write` appends to the file name for its temporary file.
inline constexpr std::string_view kWritingSuffix = ".writing";

// Writes every byte to an open file; false when the disk refuses some.
bool WriteAll(HANDLE file, std::string_view bytes);

// Makes the finished file `temporary` the file `target`: flushes it, then
// renames it over `target` (MoveFileEx with replace). Wine ignores
// MOVEFILE_WRITE_THROUGH, hence the explicit flush. On failure the
// temporary file is deleted and `target` is as it was; a target that is
// read-only or held open by another program makes the rename fail.
bool Commit(const std::string& temporary, const std::string& target);

// Writes `bytes` as the whole new content of `target`, through `target` +
// `suffix`. `attributes` are those of the new file.
bool Write(const std::string& target, std::string_view bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL,
           std::string_view suffix = kWritingSuffix);

// Copies the file `from` to `target` through `target` + `suffix`; the copy
// has no read-only attribute. `progress`, when given, hears the bytes copied
// so far and the file's size as the copy goes.
using CopyProgress = std::function<void(uint64_t done, uint64_t total)>;
bool Copy(const std::string& from, const std::string& target, std::string_view suffix,
          const CopyProgress& progress = {});

// Copies the bytes of `from` after its first `skip` to `target`, through
// `target` + `suffix` as Copy does, `progress` hearing the bytes copied of
// how many. `check`, when given, reads the finished temporary file (by its
// path) before it takes `target`'s place: false refuses it, the temporary
// is deleted and `target` stays as it was.
using CopyCheck = std::function<bool(const std::string& temporary)>;
bool CopyTail(const std::string& from, uint64_t skip, const std::string& target, std::string_view suffix,
              const CopyProgress& progress = {}, const CopyCheck& check = {});

}  // namespace atomic_file
