// A small SMTP client over Winsock for the feedback mail: one connection,
// an optional login, one plain-text mail. A login is only made over a
// connection upgraded with STARTTLS, unless the caller explicitly allows a
// plaintext login.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace smtp {

class TlsChannel;

// A reply ends a wait of this much silence...
inline constexpr unsigned long kDefaultReplyWaitMs = 2000;
// ...except the connection with its TLS handshake, each of which may take
// this long in all,
inline constexpr unsigned long kDefaultConnectWaitMs = 10000;
// and the reply to the end of the mail's data, which servers often give only
// once they have checked and stored the mail.
inline constexpr unsigned long kDefaultDataReplyWaitMs = 30000;

struct ServerSettings {
  std::string host;
  int port = 25;
  std::string user;
  std::string password;  // wiped by Connect once it is no longer needed
  unsigned long replyWaitMs = kDefaultReplyWaitMs;
  unsigned long connectWaitMs = kDefaultConnectWaitMs;
  unsigned long dataReplyWaitMs = kDefaultDataReplyWaitMs;
  bool allowPlaintextLogin = false;
  // SHA-256 of the server's certificate (hex); when set, that certificate is
  // accepted after STARTTLS instead of one that chains to a trusted root.
  std::string pinnedCertificateSha256;
};

class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // 1 when connected and, if user and password are both non-empty, logged
  // in; 0 otherwise. A connection left from an earlier call is closed first.
  // With user and password it greets with EHLO, upgrades with STARTTLS when
  // offered, then logs in with AUTH LOGIN or else AUTH PLAIN; without them it
  // greets with HELO and does not log in.
  int Connect(ServerSettings settings);

  // Sends one mail; empty text when the server accepted it, else what
  // failed. The connection is closed afterwards (QUIT).
  std::string SendMail(std::string_view subject, std::string_view body, std::string_view recipient,
                       std::string_view sender);

  void Close();
  // What the last failure was, for tests; never shown to the user.
  const std::string& LastError() const { return error_; }

 private:
  bool Command(std::string_view line, int expected, int alsoAccepted = 0);
  // A command whose reply may take `waitMs` of silence instead of the usual wait.
  bool SlowCommand(std::string_view line, int expected, unsigned long waitMs);
  bool SendText(std::string_view data);
  bool ReadReply(int& code, std::string& text);
  bool Fail(std::string what);
  bool Login(const ServerSettings& s, bool usePlainLogin);

  // A SOCKET; kept as an integer so that this header needs no winsock2.h.
  std::uintptr_t socket_ = ~std::uintptr_t{0};
  std::unique_ptr<TlsChannel> tls_;
  std::string pending_;  // received bytes not yet parsed
  unsigned long wait_ = kDefaultReplyWaitMs;
  unsigned long dataWait_ = kDefaultDataReplyWaitMs;
  bool wsa_ = false;
  std::string error_;
};

}  // namespace smtp
