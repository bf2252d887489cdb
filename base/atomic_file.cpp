#include "base/atomic_file.h"

#include <algorithm>
#include <vector>

#include "base/diagnostic_log.h"
#include "base/file_system.h"
#include "base/kill_points.h"
#include "base/win_handles.h"

namespace atomic_file {
namespace {

bool Flush(const std::string& path) {
  win::UniqueFile file(files::Open(path, GENERIC_WRITE, 0, OPEN_EXISTING, 0));
  if (!file) return false;
  bool ok = FlushFileBuffers(file.get()) != FALSE;
  return file.Reset() && ok;
}

// How long a rename waits for a reader of the target to let go.
constexpr DWORD kSharingRetryMs = 400;
constexpr DWORD kSharingRetryStepMs = 20;

bool Rename(const std::string& temporary, const std::string& target) {
  // A reader that opened the target a moment ago without FILE_SHARE_DELETE
  // (another program glancing at the list, a virus scanner) makes the rename
  // fail with a sharing violation until it closes its handle, which takes
  // milliseconds: wait for it a little before counting the write as failed.
  // A target held open for good (the running game) still fails, just later.
  const DWORD started = GetTickCount();
  for (;;) {
    if (files::Move(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      kill_points::Reached("replaced " + target);
      return true;
    }
    DWORD error = GetLastError();
    bool sharing = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
    if (!sharing || GetTickCount() - started >= kSharingRetryMs) break;
    Sleep(kSharingRetryStepMs);
  }
  diagnostic_log::NoteError(GetLastError());
  files::Delete(temporary);
  return false;
}

}  // namespace

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
    DWORD wrote = 0;
    if (!WriteFile(file, bytes.data(), chunk, &wrote, nullptr) || wrote == 0) return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

bool Commit(const std::string& temporary, const std::string& target) {
  if (!Flush(temporary)) {
    files::Delete(temporary);
    return false;
  }
  return Rename(temporary, target);
}

bool Write(const std::string& target, std::string_view bytes, DWORD attributes, std::string_view suffix) {
  std::string temporary = target + std::string(suffix);
  win::UniqueFile file(files::Open(temporary, GENERIC_WRITE, 0, CREATE_ALWAYS, attributes));
  if (!file) {
    diagnostic_log::NoteError(GetLastError());
    return false;
  }
  bool ok = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
  ok = file.Reset() && ok;
  if (!ok) {
    files::Delete(temporary);
    return false;
  }
  return Rename(temporary, target);
}

bool Copy(const std::string& from, const std::string& target, std::string_view suffix, const CopyProgress& progress) {
  std::string temporary = target + std::string(suffix);
  // A stale temporary from a killed run may be read-only (copied from a
  // read-only source before its attribute was cleared).
  files::SetAttributes(temporary, FILE_ATTRIBUTE_NORMAL);
  if (!files::Copy(from, temporary, progress) ||
      !files::SetAttributes(temporary, FILE_ATTRIBUTE_NORMAL)) {
    diagnostic_log::NoteError(GetLastError());
    files::Delete(temporary);
    return false;
  }
  // A copy cut short (a full disk another drive reports late, a source that
  // shrank meanwhile) never gets the final name.
  if (files::Size(temporary) != files::Size(from)) {
    files::Delete(temporary);
    return false;
  }
  return Commit(temporary, target);
}

bool CopyTail(const std::string& from, uint64_t skip, const std::string& target, std::string_view suffix,
              const CopyProgress& progress, const CopyCheck& check) {
  std::string temporary = target + std::string(suffix);
  files::SetAttributes(temporary, FILE_ATTRIBUTE_NORMAL);
  bool ok = false;
  {
    win::UniqueFile source(files::Open(from, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
    win::UniqueFile copy(files::Open(temporary, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    LARGE_INTEGER size, at;
    at.QuadPart = static_cast<LONGLONG>(skip);
    ok = source && copy && GetFileSizeEx(source.get(), &size) && static_cast<uint64_t>(size.QuadPart) >= skip &&
         SetFilePointerEx(source.get(), at, nullptr, FILE_BEGIN);
    const uint64_t total = ok ? static_cast<uint64_t>(size.QuadPart) - skip : 0;
    std::vector<char> buffer(1u << 20);
    uint64_t done = 0;
    while (ok && done < total) {
      DWORD got = 0;
      ok = ReadFile(source.get(), buffer.data(), static_cast<DWORD>(std::min<uint64_t>(buffer.size(), total - done)),
                    &got, nullptr) &&
           got > 0 && WriteAll(copy.get(), std::string_view(buffer.data(), got));
      done += got;
      if (ok && progress) progress(done, total);
    }
    if (!ok) diagnostic_log::NoteError(GetLastError());
    ok = copy.Reset() && ok;
  }
  if (!ok || (check && !check(temporary))) {
    files::Delete(temporary);
    return false;
  }
  return Commit(temporary, target);
}

}  // namespace atomic_file
