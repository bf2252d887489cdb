/*
 * Runs the Python peer as a Linux process and talks to it through files in a folder both sides can
 * see. The constructor makes the folder, starts the peer and waits for its "port" file; the
 * destructor leaves "stop", waits for "stopped" and only then removes the folder.
 */
#include "tests/online/loopback_server.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "tests/support/files.h"

namespace online_test {
namespace {

// Sets apart servers made by one process within the same clock tick; the process id sets apart
// parallel test programs.
std::atomic<int> g_counter{0};

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

std::string UnixPathOf(std::string_view windowsPath) {
  std::string out;
  std::string_view p = windowsPath;
  if (p.size() >= 2 && (p[0] == 'Z' || p[0] == 'z') && p[1] == ':') p.remove_prefix(2);
  for (char c : p) out += c == '\\' ? '/' : c;
  return out;
}

LoopbackServer::LoopbackServer(std::string_view mode, const std::vector<std::string>& options) {
  // On the Linux side of drive Z:, with an ASCII name the Linux program's
  // arguments carry unchanged.
  unixFolder_ = "/tmp/mumian-online-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(g_counter++) +
                "-" + std::to_string(GetTickCount());
  windowsFolder_ = "Z:" + unixFolder_;
  for (char& c : windowsFolder_) c = c == '/' ? '\\' : c;
  // A "port" file left in a folder of the same name would be read as this peer's.
  test_support::RemoveTree(windowsFolder_);
  CreateDirectoryA(windowsFolder_.c_str(), nullptr);

  std::string command = "/usr/bin/python3 " MUMIAN_ONLINE_TEST_DIR "/loopback_server.py ";
  command += mode;
  command += " --dir " + unixFolder_;
  for (const std::string& o : options) command += " \"" + o + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return;
  }
  // Closing the handles does not end the peer.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // If the start or this wait fails, port_ stays 0 and Ready() is false.
  if (WaitFile("port", 20000)) port_ = std::atoi(ReadFile("port").c_str());
}

LoopbackServer::~LoopbackServer() {
  test_support::WriteBytes(windowsFolder_ + "\\stop", "");
  if (port_ > 0) WaitFile("stopped", 10000);
  test_support::RemoveTree(windowsFolder_);
}

std::string LoopbackServer::ReadFile(std::string_view name) const {
  return test_support::ReadBytes(windowsFolder_ + "\\" + std::string(name));
}

bool LoopbackServer::WaitFile(std::string_view name, unsigned ms) const {
  std::string path = windowsFolder_ + "\\" + std::string(name);
  DWORD start = GetTickCount();
  while (!Exists(path)) {
    // The unsigned difference stays right when the tick count wraps around.
    if (GetTickCount() - start > ms) return false;
    Sleep(20);
  }
  return true;
}

std::vector<std::string> LoopbackServer::Requests() const {
  std::vector<std::string> out;
  for (int i = 1;; ++i) {
    auto bytes = test_support::ReadFileBytes(windowsFolder_ + "\\request-" + std::to_string(i) + ".bin");
    // Files are numbered without gaps from 1, so the first one absent ends the list.
    if (!bytes) break;
    out.push_back(*bytes);
  }
  return out;
}

}  // namespace online_test
