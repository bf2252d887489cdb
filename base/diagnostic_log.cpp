/*
 * Formats each operation as a line before taking g_lock, then appends it to the file that SetFile
 * chose. LastLines reads the same file back under the same lock, so it cannot meet a half-done
 * append or rewrite from this process. Error codes travel apart from this, in one slot per thread.
 */
#include "base/diagnostic_log.h"

#include <windows.h>

#include <mutex>

#include "base/atomic_file.h"
#include "base/diagnostic_text.h"
#include "base/file_system.h"
#include "base/win_handles.h"

namespace diagnostic_log {
namespace {

std::mutex g_lock;
std::string g_file;
thread_local unsigned long t_noted = 0;

std::string ReadAll(const std::string& path) {
  win::UniqueFile file(files::Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING, 0));
  std::string bytes;
  char buffer[16384];
  DWORD got = 0;
  while (file && ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

}  // namespace

void SetFile(std::string path) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_file = std::move(path);
}

void Write(std::string_view operation, std::string_view package, std::string_view outcome, unsigned long error) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::string line = diagnostic_text::LogLine({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond},
                                              operation, package, outcome, error);
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_file.empty()) return;
  // Appended in one write; only when the log has outgrown its cap is it
  // rewritten whole (through a temporary name), without its older half.
  {
    win::UniqueFile file(files::Open(g_file, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!file || !atomic_file::WriteAll(file.get(), line)) return;
  }
  // The append handle is closed by now. It shares no delete access, so the rename inside
  // atomic_file::Write would fail while it was open.
  if (files::Size(g_file) > kCapBytes) {
    atomic_file::Write(g_file, diagnostic_text::Capped(ReadAll(g_file), kCapBytes));
  }
}

std::vector<std::string> LastLines(size_t count) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_file.empty()) return {};
  return diagnostic_text::LastLines(ReadAll(g_file), count);
}

// Must not take g_lock: atomic_file::Write calls this when it fails, while Write above still holds
// that non-recursive mutex.
void NoteError(unsigned long error) {
  if (t_noted == 0) t_noted = error;
}

unsigned long TakeNotedError() {
  unsigned long error = t_noted;
  t_noted = 0;
  return error;
}

}  // namespace diagnostic_log
