#include "tests/support/stand_in_game.h"

#include <atomic>

#include "base/file_system.h"
#include "tests/support/files.h"

#ifndef MUMIAN_STAND_IN_GAME_EXE
#error "MUMIAN_STAND_IN_GAME_EXE must name the stand-in game"
#endif

namespace test_support {
namespace {

std::atomic<int> g_count{0};

}  // namespace

StandInGame::StandInGame(std::string exePath) : exe_(std::move(exePath)) {
  files::Copy(ToWindowsPath(MUMIAN_STAND_IN_GAME_EXE), exe_);
  std::string id = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(g_count++);
  readyName_ = "mumian-stand-in-ready-" + id;
  endName_ = "mumian-stand-in-end-" + id;
}

StandInGame::~StandInGame() {
  // Asks first and kills only after five seconds. Close comes last because End and Kill need the
  // handles.
  if (Running() && !End(5000)) Kill();
  Close();
}

void StandInGame::Close() {
  if (process_) CloseHandle(process_);
  if (end_) CloseHandle(end_);
  process_ = end_ = nullptr;
}

bool StandInGame::Start(const std::vector<std::string>& heldFiles, DWORD ms) {
  std::string arguments;
  // Quotes keep a path with spaces in one argument.
  for (const std::string& file : heldFiles) arguments += " \"" + file + "\"";
  return Launch(arguments, ms);
}

bool StandInGame::StartBreakingWith(const std::vector<std::string>& culprits, DWORD runMs) {
  std::string arguments = " --breaks-with " + std::to_string(runMs);
  for (const std::string& name : culprits) arguments += " \"" + name + "\"";
  return Launch(arguments, 20000);
}

std::optional<DWORD> StandInGame::ExitCode() const {
  DWORD code = 0;
  // Running is checked first because GetExitCodeProcess succeeds for a live process too, giving
  // STILL_ACTIVE.
  if (!process_ || Running() || !GetExitCodeProcess(process_, &code)) return std::nullopt;
  return code;
}

bool StandInGame::Launch(const std::string& arguments, DWORD ms) {
  if (Running()) return false;
  // Releases the handles of an earlier, ended run before the members are overwritten.
  Close();
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName_.c_str());
  end_ = CreateEventA(nullptr, TRUE, FALSE, endName_.c_str());
  if (!ready || !end_) {
    if (ready) CloseHandle(ready);
    return false;
  }
  // CreateEventA opens an event that already exists under the name, with its old state, so a
  // signal from an earlier run could otherwise count for this one.
  ResetEvent(ready);
  ResetEvent(end_);
  std::string commandLine = "\"" + exe_ + "\" " + readyName_ + " " + endName_ + arguments;
  std::wstring wideLine = files::Widen(commandLine);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // DETACHED_PROCESS: no console, and none of this process's standard
  // handles, so nothing of ctest's output pipe goes with it (measured under
  // Wine: without it, a pipe reader waits for the child to end).
  if (!CreateProcessW(files::Widen(exe_).c_str(), wideLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                      nullptr, nullptr, &si, &pi)) {
    CloseHandle(ready);
    return false;
  }
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  // Waiting on the process too makes an early exit fail at once instead of using up `ms`. Only
  // index 0, the ready event, is success. After a timeout the child is left running, with its
  // handles kept for End, Kill or the destructor.
  HANDLE waitFor[] = {ready, process_};
  DWORD woke = WaitForMultipleObjects(2, waitFor, FALSE, ms);
  CloseHandle(ready);
  return woke == WAIT_OBJECT_0;
}

bool StandInGame::End(DWORD ms) {
  if (!process_) return true;
  if (end_) SetEvent(end_);
  return WaitForSingleObject(process_, ms) == WAIT_OBJECT_0;
}

void StandInGame::Kill() {
  if (!process_) return;
  // ExitCode then reports 9 for a killed child.
  TerminateProcess(process_, 9);
  WaitForSingleObject(process_, 10000);
}

// A wait of 0 ms only polls: WAIT_TIMEOUT means that the process has not ended.
bool StandInGame::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

}  // namespace test_support
