#include "desktop/game_process.h"

#include <tlhelp32.h>

#include <algorithm>

#include "base/file_system.h"
#include "base/win_handles.h"
#include "desktop/game_image_path.h"

namespace game_process {
namespace {

// The longest path the wide API knows, with its terminating zero.
constexpr DWORD kLongestPath = 32768;

// The path with every 8.3 part in its long form where the file exists (a
// short name always holds "~", so other paths are not looked up), upper-cased
// by the system's own table, as the file system compares names.
std::wstring Canonical(std::wstring path) {
  if (path.find(L'~') != std::wstring::npos) {
    // Asked without "\\?\" when the path is short enough: Wine leaves a
    // path in that form as it is (measured), Windows resolves either.
    std::wstring asked = path;
    if (asked.starts_with(L"\\\\?\\UNC\\")) {
      asked = L"\\\\" + asked.substr(8);
    } else if (asked.starts_with(L"\\\\?\\")) {
      asked = asked.substr(4);
    }
    if (asked.size() >= MAX_PATH) asked = path;
    std::wstring longForm(kLongestPath, L'\0');
    DWORD n = GetLongPathNameW(asked.c_str(), longForm.data(), kLongestPath);
    if (n > 0 && n < kLongestPath) path.assign(longForm.data(), n);
  }
  if (!path.empty()) CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  return path;
}

// The game folder as a full path: WidePath makes an absolute path whole
// ("." and ".." resolved) in the "\\?\" form; a relative one is made full.
std::wstring GameFolderForm(std::string_view gameFolder) {
  std::wstring wide = files::WidePath(gameFolder);
  if (!wide.starts_with(L"\\\\?\\") && !wide.empty()) {
    std::wstring full(kLongestPath, L'\0');
    DWORD n = GetFullPathNameW(wide.c_str(), kLongestPath, full.data(), nullptr);
    if (n > 0 && n < kLongestPath) wide.assign(full.data(), n);
  }
  return Canonical(wide);
}

}  // namespace

std::vector<Process> Find(std::string_view gameFolder) {
  std::vector<Process> found;
  if (gameFolder.empty()) return found;
  const std::wstring folder = GameFolderForm(gameFolder);
  win::UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  const DWORD self = GetCurrentProcessId();
  std::wstring image(kLongestPath, L'\0');
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
    win::UniqueKernelObject process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!process) continue;
    DWORD size = kLongestPath;
    if (!QueryFullProcessImageNameW(process.get(), 0, image.data(), &size) || size == 0) continue;
    std::wstring path(image.data(), size);
    if (!game_image_path::InGameFolder(Canonical(path), folder)) continue;
    found.push_back(Process{entry.th32ProcessID, files::Narrow(game_image_path::FileName(path)), files::Narrow(path)});
  }
  return found;
}

game_watcher::State Check(std::string_view gameFolder) {
  game_watcher::State state;
  for (const Process& process : Find(gameFolder)) {
    state.running = true;
    if (std::find(state.names.begin(), state.names.end(), process.name) == state.names.end()) {
      state.names.push_back(process.name);
    }
  }
  return state;
}

std::unique_ptr<game_watcher::Watcher> MakeWatcher(std::string gameFolder, game_watcher::Listener listener,
                                                   unsigned intervalMs) {
  return std::make_unique<game_watcher::Watcher>(
      [folder = std::move(gameFolder)] { return Check(folder); }, std::move(listener), intervalMs);
}

}  // namespace game_process
