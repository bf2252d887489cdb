// Starts one of the loopback peers of tests/online/loopback_server.py from a
// test running under Wine. The peer is a Linux process: it cannot be waited
// for through a Windows handle, so it reports its port through a file in its
// folder and stops when the test leaves a "stop" file there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace online_test {

class LoopbackServer {
 public:
  // mode: "http", "smtp" or "sink"; `options` are passed as they stand.
  LoopbackServer(std::string_view mode, const std::vector<std::string>& options = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool Ready() const { return port_ > 0; }
  int Port() const { return port_; }
  // The peer's folder, as a Windows path ("Z:\tmp\...") and as a Linux path.
  const std::string& Folder() const { return windowsFolder_; }
  const std::string& UnixFolder() const { return unixFolder_; }
  std::string ReadFile(std::string_view name) const;
  // Waits until the file exists (the peer writes it whole, by renaming).
  bool WaitFile(std::string_view name, unsigned ms = 5000) const;
  // Every recorded HTTP request, raw, in order of arrival.
  std::vector<std::string> Requests() const;

 private:
  std::string unixFolder_, windowsFolder_;
  int port_ = 0;
};


// "Z:\tmp\x" -> "/tmp/x".
std::string UnixPathOf(std::string_view windowsPath);

}  // namespace online_test
