#include "base/program_paths.h"

#include <windows.h>

#include <mutex>
#include <vector>

#include "base/file_system.h"
#include "base/text.h"
#include "base/win_handles.h"

namespace paths {
namespace {

std::string g_programFolder;
std::mutex g_gameFolderLock;
std::string g_gameFolder;

// Offset just past the last backslash that stands on a character boundary,
// or 0 when there is none.
size_t NameStart(const std::string& path) {
  size_t start = 0;
  for (size_t at = 0; at < path.size(); at += text::CharLength(path, at)) {
    if (path[at] == '\\') start = at + 1;
  }
  return start;
}

}  // namespace

const std::string& ProgramFolder() { return g_programFolder; }
void SetProgramFolder(std::string folder) { g_programFolder = std::move(folder); }

std::string GameFolder() {
  std::lock_guard<std::mutex> hold(g_gameFolderLock);
  return g_gameFolder;
}

void SetGameFolder(std::string folder) {
  std::lock_guard<std::mutex> hold(g_gameFolderLock);
  g_gameFolder = std::move(folder);
}

bool ProgramFolderWritable() {
  std::string probe = g_programFolder + "\\~mumian-write-test-" + std::to_string(GetCurrentProcessId()) + ".tmp";
  // Deleted when closed: nothing is left behind either way.
  win::UniqueFile file(
      files::Open(probe, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE));
  return file.valid();
}

std::string ExecutablePath() {
  // The long-path limit, not MAX_PATH: a program folder may be deep.
  std::vector<char> path(32768, '\0');
  DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return {};
  return std::string(path.data(), n);
}

std::string ExecutableFolder() {
  std::string full = ExecutablePath();
  size_t start = NameStart(full);
  return start == 0 ? std::string() : full.substr(0, start - 1);
}

std::string ExecutableName() {
  std::string full = ExecutablePath();
  return full.substr(NameStart(full));
}

}  // namespace paths
