#include "base/atomic_file.h"

#include <algorithm>

#include "base/win_handles.h"

namespace atomic_file {
namespace {

bool Flush(const std::string& path) {
  win::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  bool ok = FlushFileBuffers(file.get()) != FALSE;
  return file.Reset() && ok;
}

bool Rename(const std::string& temporary, const std::string& target) {
  if (MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileA(temporary.c_str());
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
    DeleteFileA(temporary.c_str());
    return false;
  }
  return Rename(temporary, target);
}

bool Write(const std::string& target, std::string_view bytes, DWORD attributes, std::string_view suffix) {
  std::string temporary = target + std::string(suffix);
  win::UniqueFile file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr));
  if (!file) return false;
  bool ok = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
  ok = file.Reset() && ok;
  if (!ok) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return Rename(temporary, target);
}

bool Copy(const std::string& from, const std::string& target, std::string_view suffix) {
  std::string temporary = target + std::string(suffix);
  // A stale temporary from a killed run may be read-only (copied from a
  // read-only source before its attribute was cleared).
  SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!CopyFileA(from.c_str(), temporary.c_str(), FALSE) ||
      !SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL)) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  return Commit(temporary, target);
}

}  // namespace atomic_file
