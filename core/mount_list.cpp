/*
 * Reads and rewrites Game\ClientZips.txt in a game folder and keeps one copy of its text in
 * memory. Writes go through WriteLocked, which fills a temporary file beside the list and renames
 * it over the list, so a failed write leaves the old list in place. Load and Edit refresh the
 * memory copy from disk; Current and IsMountedNow answer from that copy alone, so before the first
 * Load or Edit they see an empty text.
 */
#include "core/mount_list.h"

#include <windows.h>

#include <mutex>

namespace mount_list {
namespace {

// Guards the program-wide text and serialises every Load-change-Write.
std::mutex g_lock;
std::string g_text;

class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() {
    if (valid()) CloseHandle(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Clears h_ first so the destructor cannot close the handle again, and reports the result
  // because a failed close must stop the rename.
  bool Close() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != FALSE;
  }

 private:
  HANDLE h_;
};

std::string ReadAll(const std::string& path) {
  // Opened for reading and writing, so a read-only list reads as empty.
  // Windows refuses write access to it anyway; the attribute is checked here
  // too because a file system may grant it (Wine running as root does).
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return {};
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return {};
  std::string bytes;
  char buffer[16384];
  DWORD got = 0;
  while (::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

bool WriteAll(HANDLE file, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    // The 1 MiB cap keeps the size within a DWORD: 2.5 MiB goes out as 1, 1 and 0.5 MiB if each
    // write is complete.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
    DWORD wrote = 0;
    if (!::WriteFile(file, text.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

// The caller must hold g_lock: the temporary's name is fixed per game folder, so two writers at
// once would collide on it.
bool WriteLocked(std::string_view gameFolder, std::string_view text) {
  std::string path = FilePath(gameFolder);
  std::string temporary = TemporaryPath(gameFolder);
  // Keep the list's hidden or system attribute, never its read-only one: a
  // read-only list must make the rename below fail.
  DWORD attributes = GetFileAttributesA(path.c_str());
  DWORD keep = FILE_ATTRIBUTE_NORMAL;
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_READONLY) return false;
    keep = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (keep == 0) keep = FILE_ATTRIBUTE_NORMAL;
  }
  FileHandle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, keep, nullptr));
  if (!file.valid()) return false;
  // Wine ignores MOVEFILE_WRITE_THROUGH, so the data is flushed before the rename.
  bool ok = WriteAll(file.get(), text) && FlushFileBuffers(file.get());
  // Close comes first so that it runs even after a failed write: the file is open without sharing,
  // which would block the rename and the delete below.
  ok = file.Close() && ok;
  if (ok) ok = MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  if (!ok) DeleteFileA(temporary.c_str());
  return ok;
}

}  // namespace

std::string FilePath(std::string_view gameFolder) { return std::string(gameFolder) + "\\Game\\ClientZips.txt"; }
std::string TemporaryPath(std::string_view gameFolder) { return FilePath(gameFolder) + ".writing"; }

std::string ReadText(std::string_view gameFolder) { return FromFileBytes(ReadAll(FilePath(gameFolder))); }

bool WriteText(std::string_view gameFolder, std::string_view text) {
  std::lock_guard<std::mutex> hold(g_lock);
  return WriteLocked(gameFolder, text);
}

void RemoveStrayTemporary(std::string_view gameFolder) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::string temporary = TemporaryPath(gameFolder);
  // Windows does not delete a file marked read-only, so the attribute is cleared first.
  SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(temporary.c_str());
}

std::string Load(std::string_view gameFolder) {
  std::string text = ReadText(gameFolder);
  std::lock_guard<std::mutex> hold(g_lock);
  g_text = text;
  return text;
}

std::string Current() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_text;
}

bool IsMountedNow(std::string_view packageName) {
  std::lock_guard<std::mutex> hold(g_lock);
  return IsMounted(g_text, packageName);
}

// change runs with g_lock held, so calling Current, Load or another locking function from it would
// deadlock. After a failed write, or with a keep other than Written, g_text stays at the text just
// read from disk.
bool Edit(std::string_view gameFolder, const std::function<std::string(const std::string& loaded)>& change,
          Keep keep) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_text = ReadText(gameFolder);
  std::string updated = change(g_text);
  if (!WriteLocked(gameFolder, updated)) return false;
  if (keep == Keep::Written) g_text = std::move(updated);
  return true;
}

// Leaves g_text alone, so Current returns the earlier text until the next Load or Edit.
bool Replace(std::string_view gameFolder, std::string_view text) {
  std::lock_guard<std::mutex> hold(g_lock);
  return WriteLocked(gameFolder, text);
}

}  // namespace mount_list
