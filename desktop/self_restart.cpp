#include "desktop/self_restart.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "core/text.h"
#include "desktop/restart_script.h"
#include "desktop/tray_icon.h"

namespace self_restart {
namespace {

constexpr int kDelaySeconds = 2;

std::string OwnFileName() {
  std::vector<char> path(32768, '\0');
  DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::string full(path.data(), n);
  size_t start = 0;
  for (size_t at = 0; at < full.size(); at += text::CharLength(full, at)) {
    if (full[at] == '\\') start = at + 1;
  }
  return full.substr(start);
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  CloseHandle(file);
  return ok;
}

void StartHidden(const std::string& batchFile) {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  std::string interpreter = std::string(system) + "\\cmd.exe";
  std::string commandLine = "cmd.exe /c \"" + batchFile + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi = {};
  if (CreateProcessA(interpreter.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                     nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

}  // namespace

void Run() {
  std::string name = OwnFileName();
  // The current directory is the program folder for the whole run.
  if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  char shortName[MAX_PATH] = {};
  DWORD n = GetShortPathNameA(name.c_str(), shortName, sizeof shortName);
  std::string start = (n > 0 && n < sizeof shortName && n < name.size()) ? std::string(shortName, n) : name;

  std::string batch = app::ProgramFolder() + "\\" + std::string(restart_script::kFileName);
  WriteWhole(batch, restart_script::Build(start, kDelaySeconds));
  StartHidden(batch);

  // Terminating skips every clean-up, so the icon goes first: no dead icon.
  tray_icon::Remove();
  HANDLE self = OpenProcess(PROCESS_TERMINATE, FALSE, GetCurrentProcessId());
  TerminateProcess(self ? self : GetCurrentProcess(), 0);
}

}  // namespace self_restart
