#include "base/mount_list.h"

#include <windows.h>

#include <mutex>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/win_handles.h"

namespace mount_list {
namespace {

// Serialises every Load-change-Write, every write, and the record.
std::mutex g_lock;
std::string g_recordFile;

std::string ReadAll(const std::string& path) {
  // Opened for reading and writing, so a read-only list reads as empty.
  // Windows refuses write access to it anyway; the attribute is checked here
  // too because a file system may grant it (Wine running as root does).
  DWORD attributes = files::Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return {};
  win::UniqueFile file(files::Open(path, GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING));
  if (!file) return {};
  std::string bytes;
  char buffer[16384];
  DWORD got = 0;
  while (::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

std::string RecordText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += MountLine(name) + std::string(kLineBreak);
  return text;
}

void RecordLocked(std::string_view written) {
  if (!g_recordFile.empty()) atomic_file::Write(g_recordFile, RecordText(MountedPackages(written)));
}

std::vector<std::string> RecordedLocked() {
  if (g_recordFile.empty()) return {};
  return MountedPackages(ReadAll(g_recordFile));
}

bool WriteLocked(std::string_view gameFolder, std::string_view text) {
  std::string path = FilePath(gameFolder);
  // Keep the list's hidden or system attribute, never its read-only one: a
  // read-only list must make the write fail.
  DWORD attributes = files::Attributes(path);
  DWORD keep = FILE_ATTRIBUTE_NORMAL;
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_READONLY) return false;
    keep = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (keep == 0) keep = FILE_ATTRIBUTE_NORMAL;
  }
  if (!atomic_file::Write(path, text, keep)) return false;
  RecordLocked(text);
  return true;
}

}  // namespace

std::string FilePath(std::string_view gameFolder) { return std::string(gameFolder) + "\\Game\\ClientZips.txt"; }
std::string TemporaryPath(std::string_view gameFolder) {
  return FilePath(gameFolder) + std::string(atomic_file::kWritingSuffix);
}

std::string Load(std::string_view gameFolder) { return FromFileBytes(ReadAll(FilePath(gameFolder))); }

std::string Peek(std::string_view gameFolder) {
  win::UniqueFile file(files::Open(FilePath(gameFolder), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING));
  std::string bytes;
  char buffer[16384];
  DWORD got = 0;
  while (file && ::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return FromFileBytes(bytes);
}

bool Write(std::string_view gameFolder, std::string_view text) {
  std::lock_guard<std::mutex> hold(g_lock);
  return WriteLocked(gameFolder, text);
}

bool Edit(std::string_view gameFolder, const std::function<std::string(const std::string& loaded)>& change) {
  std::lock_guard<std::mutex> hold(g_lock);
  return WriteLocked(gameFolder, change(Load(gameFolder)));
}

void SetRecordFile(std::string path) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_recordFile = std::move(path);
}

std::vector<std::string> RecordedPackages() {
  std::lock_guard<std::mutex> hold(g_lock);
  return RecordedLocked();
}

void ForgetRecorded(const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_recordFile.empty()) return;
  std::string kept = ReadAll(g_recordFile);
  for (const std::string& name : names) kept = RemoveMountLine(kept, name);
  atomic_file::Write(g_recordFile, kept);
}

void RecordIfMissing(std::string_view gameFolder) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_recordFile.empty() || files::Attributes(g_recordFile) != INVALID_FILE_ATTRIBUTES) return;
  RecordLocked(Load(gameFolder));
}

void RemoveStrayTemporary(std::string_view gameFolder) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::string temporary = TemporaryPath(gameFolder);
  files::SetAttributes(temporary, FILE_ATTRIBUTE_NORMAL);
  files::Delete(temporary);
}

}  // namespace mount_list
