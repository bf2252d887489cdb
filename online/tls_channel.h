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

  // Handshake with `serverName` (also the name the certificate must carry);
  // each wait for the server gives up after `waitMs` of silence. Bytes the
  // server sent after the handshake stay for Receive.
  bool Handshake(SOCKET socket, const std::string& serverName, DWORD waitMs);
  bool Send(std::string_view data);
  // Appends decrypted bytes to `out`; false on close, error or silence.
  bool Receive(std::string& out, DWORD waitMs);
  bool Active() const { return ready_; }

 private:
  bool ReadMore(DWORD waitMs);
  bool SendRaw(const char* data, size_t size);
  bool VerifyServer(const std::string& serverName);
  void Release();

  SOCKET socket_ = INVALID_SOCKET;
  CredHandle credentials_ = {};
  CtxtHandle context_ = {};
  bool haveCredentials_ = false, haveContext_ = false, ready_ = false;
  SecPkgContext_StreamSizes sizes_ = {};
  std::string incoming_;  // received bytes not yet decrypted
};

// Waits until `socket` has data to read; false after `waitMs` of silence.
bool WaitReadable(SOCKET socket, DWORD waitMs);

}  // namespace smtp
