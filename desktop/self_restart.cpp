/*
 * Replaces the running process with a fresh copy of itself through a hidden batch script. In the
 * old copy, Run checks that the program's file is there, writes the script with this process's id
 * and creation time on its start line, launches it and terminates. In the new copy,
 * WaitForRestartingCopy takes those two numbers from the command line and blocks until that very
 * process has ended.
 */
#include "desktop/self_restart.h"

#include <windows.h>

#include <optional>
#include <string>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/message_box.h"
#include "base/program_paths.h"
#include "base/win_handles.h"
#include "desktop/restart_script.h"
#include "desktop/tray_icon.h"

namespace self_restart {
namespace {

constexpr int kDelaySeconds = 2;

bool StartHidden(const std::string& batchFile) {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  // A full path, so that the current directory has no say in which cmd.exe runs.
  std::string interpreter = std::string(system) + "\\cmd.exe";
  std::string commandLine = restart_script::CommandLine(batchFile);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(interpreter.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &si, &pi)) {
    return false;
  }
  // Closing both handles does not end the interpreter; it runs on after this process is gone.
  win::UniqueKernelObject thread(pi.hThread), process(pi.hProcess);
  return true;
}

// Widened before the shift, since shifting a 32-bit value by 32 is undefined. High part 1 and low
// part 2 give 0x100000002.
unsigned long long AsNumber(const FILETIME& time) {
  return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

restart_script::HandOver ThisCopy() {
  FILETIME created = {}, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return {GetCurrentProcessId(), AsNumber(created)};
}

}  // namespace

void WaitForRestartingCopy(std::string_view commandLine) {
  std::optional<restart_script::HandOver> handOver = restart_script::ParseHandOver(commandLine);
  if (!handOver) return;
  // SYNCHRONIZE is what the wait needs, the query right is what GetProcessTimes needs.
  win::UniqueKernelObject old(
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(handOver->processId)));
  if (!old) return;  // already gone
  FILETIME created = {}, exited, kernel, user;
  // Another process that got the id after the old copy ended is not it.
  if (!GetProcessTimes(old.get(), &created, &exited, &kernel, &user) || AsNumber(created) != handOver->creationTime) {
    return;
  }
  // The result is not looked at: after the time limit the start goes on even if the old copy still
  // runs.
  WaitForSingleObject(old.get(), kHandOverWaitMs);
}

void Run() {
  std::string name = paths::ExecutableName();
  // The current directory is the program folder for the whole run.
  if (files::Attributes(name) == INVALID_FILE_ATTRIBUTES) return;
  char shortName[MAX_PATH] = {};
  DWORD n = GetShortPathNameA(name.c_str(), shortName, sizeof shortName);
  // The short name is taken only when it really is shorter: a 15-byte name with a 12-byte short
  // form uses the short one, a 5-byte name whose short form also has 5 bytes stays. Zero means the
  // call failed, and a length not below the buffer size means it did not fit.
  std::string start = (n > 0 && n < sizeof shortName && n < name.size()) ? std::string(shortName, n) : name;

  std::string batch = paths::ProgramFolder() + "\\" + std::string(restart_script::kFileName);
  std::string handOver = restart_script::HandOverArguments(ThisCopy());
  if (!atomic_file::Write(batch, restart_script::Build(start, kDelaySeconds, handOver)) || !StartHidden(batch)) {
    // A script that never ran cannot delete itself.
    files::Delete(batch);
    ui::ShowMessage(kFailed, MB_ICONERROR);
    return;
  }

  // Terminating skips every clean-up, so the icon goes first: no dead icon.
  tray_icon::Remove();
  HANDLE self = OpenProcess(PROCESS_TERMINATE, FALSE, GetCurrentProcessId());
  // The pseudo handle needs no opening, so it stands in when OpenProcess fails.
  TerminateProcess(self ? self : GetCurrentProcess(), 0);
}

}  // namespace self_restart
