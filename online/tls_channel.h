// A TLS client channel over a connected socket, through Schannel. Used by
// the mail client after STARTTLS; the server's certificate chain and name
// are checked against the system's trusted roots before anything is sent.
#pragma once

#include <winsock2.h>
#include <windows.h>
#define SECURITY_WIN32
#include <security.h>

#include <string>
#include <string_view>

namespace smtp {

class TlsChannel {
 public:
  TlsChannel() = default;
  ~TlsChannel();
  TlsChannel(const TlsChannel&) = delete;
  TlsChannel& operator=(const TlsChannel&) = delete;

  // Handshake with `serverName`; gives up when it has not ended within
  // `waitMs`. The server is accepted when its certificate chains
  // to a trusted root and carries `serverName`, or when the SHA-256 digest of
  // its certificate equals `pinnedSha256` (64 hex digits, any case; empty:
  // no pin) - for a private server whose certificate no public root signs.
  bool Handshake(SOCKET socket, const std::string& serverName, DWORD waitMs, const std::string& pinnedSha256 = {});
  bool Send(std::string_view data);
  // Appends decrypted bytes to `out`; false on close, error or silence.
  bool Receive(std::string& out, DWORD waitMs);
  bool Active() const { return ready_; }
  // Why the handshake failed, for tests; never shown to the user.
  const std::string& Failure() const { return failure_; }

 private:
  bool ReadMore(DWORD waitMs);
  bool SendRaw(const char* data, size_t size);
  bool VerifyServer(const std::string& serverName, const std::string& pinnedSha256);
  void Release();

  SOCKET socket_ = INVALID_SOCKET;
  CredHandle credentials_ = {};
  CtxtHandle context_ = {};
  bool haveCredentials_ = false, haveContext_ = false, ready_ = false;
  SecPkgContext_StreamSizes sizes_ = {};
  std::string incoming_;  // received bytes not yet decrypted
  std::string failure_;
  bool Fail(const char* what, long status = 0);
};

// Waits until `socket` has data to read; false after `waitMs` of silence.
bool WaitReadable(SOCKET socket, DWORD waitMs);

}  // namespace smtp
