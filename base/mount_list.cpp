#include "base/mount_list.h"

#include <windows.h>

#include <mutex>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/text.h"
#include "base/win_handles.h"

namespace mount_list {
namespace {

// Serialises every Read-change-Write, every write, and the record.
std::mutex g_lock;
std::string g_recordFile;
// Set when a record could be neither written nor removed: what it says is
// then not what the program last wrote, and it is not believed until the
// next write succeeds.
bool g_recordStale = false;

// The record's first line names the game folder it belongs to.
constexpr std::string_view kRecordGamePrefix = "#游戏目录=";

// The file's bytes; nothing when it exists but cannot be read, "" when it
// does not exist.
std::optional<std::string> ReadBytes(const std::string& path) {
  win::UniqueFile file(files::Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING));
  if (!file) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::string();
    return std::nullopt;
  }
  std::string bytes;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, got);
  }
}

// Game folders compare as the file system compares them: ASCII letters in
// any case, whole characters, no trailing separator.
std::string FolderKey(std::string_view folder) {
  std::string key(folder);
  while (key.size() > 3 && text::EndsWith(key, "\\")) key.pop_back();
  for (size_t at = 0; at < key.size(); at += text::CharLength(key, at)) key[at] = text::FoldAscii(key[at]);
  return key;
}

std::string RecordText(std::string_view gameFolder, const std::vector<std::string>& names) {
  std::string text(kRecordGamePrefix);
  text += gameFolder;
  text += kLineBreak;
  for (const std::string& name : names) text += MountLine(name) + std::string(kLineBreak);
  return text;
}

// The game folder a record names; nothing for a record written before
// records named one (taken as the current game's).
std::optional<std::string> RecordGame(std::string_view record) {
  if (!text::StartsWith(record, kRecordGamePrefix)) return std::nullopt;
  std::string_view rest = record.substr(kRecordGamePrefix.size());
  return std::string(rest.substr(0, rest.find_first_of("\r\n")));
}

void DropRecordLocked() {
  files::SetAttributes(g_recordFile, FILE_ATTRIBUTE_NORMAL);
  g_recordStale = !files::Delete(g_recordFile) && files::Attributes(g_recordFile) != INVALID_FILE_ATTRIBUTES;
}

void RecordLocked(std::string_view gameFolder, std::string_view written) {
  if (g_recordFile.empty()) return;
  if (atomic_file::Write(g_recordFile, RecordText(gameFolder, MountedPackages(written)))) {
    g_recordStale = false;
  } else {
    DropRecordLocked();
  }
}

// The record's text when it belongs to `gameFolder`; nothing otherwise.
std::optional<std::string> RecordOfLocked(std::string_view gameFolder) {
  if (g_recordFile.empty() || g_recordStale) return std::nullopt;
  std::optional<std::string> record = ReadBytes(g_recordFile);
  if (!record || record->empty()) return std::nullopt;
  std::optional<std::string> game = RecordGame(*record);
  if (game && FolderKey(*game) != FolderKey(gameFolder)) return std::nullopt;
  return record;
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
  RecordLocked(gameFolder, text);
  return true;
}

std::optional<std::string> ReadLocked(std::string_view gameFolder) {
  std::optional<std::string> bytes = ReadBytes(FilePath(gameFolder));
  if (!bytes) return std::nullopt;
  return FromFileBytes(*bytes);
}

}  // namespace

std::string FilePath(std::string_view gameFolder) { return std::string(gameFolder) + "\\Game\\ClientZips.txt"; }
std::string TemporaryPath(std::string_view gameFolder) {
  return FilePath(gameFolder) + std::string(atomic_file::kWritingSuffix);
}

std::optional<std::string> Read(std::string_view gameFolder) { return ReadLocked(gameFolder); }

std::optional<std::string> ReadFileBytes(std::string_view gameFolder) { return ReadBytes(FilePath(gameFolder)); }

std::string Load(std::string_view gameFolder) {
  return Read(gameFolder).value_or(std::string(kLineBreak));
}

bool Write(std::string_view gameFolder, std::string_view text) {
  std::lock_guard<std::mutex> hold(g_lock);
  return WriteLocked(gameFolder, text);
}

bool Edit(std::string_view gameFolder, const std::function<std::string(const std::string& loaded)>& change) {
  std::lock_guard<std::mutex> hold(g_lock);
  // A read-only list would refuse the write anyway: nothing is asked of
  // `change` for it.
  DWORD attributes = files::Attributes(FilePath(gameFolder));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  std::optional<std::string> loaded = ReadLocked(gameFolder);
  if (!loaded) return false;
  return WriteLocked(gameFolder, change(*loaded));
}

void SetRecordFile(std::string path) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_recordFile = std::move(path);
  g_recordStale = false;
}

std::vector<std::string> RecordedPackages(std::string_view gameFolder) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::optional<std::string> record = RecordOfLocked(gameFolder);
  return record ? MountedPackages(*record) : std::vector<std::string>();
}

std::vector<std::string> RecordedButNotListed(std::string_view gameFolder) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::vector<std::string> lost;
  std::optional<std::string> record = RecordOfLocked(gameFolder);
  if (!record) return lost;
  std::optional<std::string> list = ReadLocked(gameFolder);
  if (!list) return lost;
  const MountedLines listed(*list);
  for (std::string& package : MountedPackages(*record)) {
    if (!listed.Contains(package)) lost.push_back(std::move(package));
  }
  return lost;
}

void ForgetRecorded(const std::vector<std::string>& names) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_recordFile.empty() || g_recordStale) return;
  std::optional<std::string> kept = ReadBytes(g_recordFile);
  if (!kept) return;
  for (const std::string& name : names) *kept = RemoveMountLine(*kept, name);
  if (!atomic_file::Write(g_recordFile, *kept)) DropRecordLocked();
}

void RecordIfMissing(std::string_view gameFolder) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_recordFile.empty() || RecordOfLocked(gameFolder)) return;
  // Another game folder's record (or a stale one) is replaced by this one.
  if (std::optional<std::string> list = ReadLocked(gameFolder)) RecordLocked(gameFolder, *list);
}

void RemoveStrayTemporary(std::string_view gameFolder) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::string temporary = TemporaryPath(gameFolder);
  files::SetAttributes(temporary, FILE_ATTRIBUTE_NORMAL);
  files::Delete(temporary);
}

}  // namespace mount_list
