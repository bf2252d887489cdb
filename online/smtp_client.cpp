/*
 * Sends one mail over a Winsock connection. Connect opens the socket, reads the greeting and, with
 * a user and password, goes through EHLO, STARTTLS, a second EHLO and the login; SendMail needs
 * the socket this leaves open and closes it after the mail commands. Commands leave through
 * SendText and answers arrive through ReadReply, and both switch to tls_ as soon as it is set.
 * Bytes beyond one reply wait in pending_ for the next, and error_ keeps the reason of a failure.
 */
#include "online/smtp_client.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "online/mail_message.h"
#include "online/smtp_reply.h"
#include "online/tls_channel.h"

namespace smtp {
namespace {

// EHLO/HELO argument: the local host name, reduced to what a domain may hold.
std::string LocalName() {
  char name[256] = {};
  std::string out;
  if (gethostname(name, sizeof name) == 0) {
    for (const char* p = name; *p; ++p) {
      char c = *p;
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.') out += c;
    }
  }
  return out.empty() ? "localhost" : out;
}

// SecureZeroMemory is used because an ordinary fill of a buffer about to be released may be
// optimised away, and clear() alone only resets the length.
void Wipe(std::string& secret) {
  if (!secret.empty()) SecureZeroMemory(secret.data(), secret.size());
  secret.clear();
}

// Connects within `waitMs` in all, over every address of the host: a host
// that drops the SYN would otherwise hold the send for the system's whole
// connect time-out.
SOCKET ConnectTo(const std::string& host, int port, DWORD waitMs) {
  ULONGLONG end = GetTickCount64() + waitMs;
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0) return INVALID_SOCKET;
  SOCKET result = INVALID_SOCKET;
  for (addrinfo* a = list; a && result == INVALID_SOCKET; a = a->ai_next) {
    SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s == INVALID_SOCKET) continue;
    // In non-blocking mode connect returns at once with WSAEWOULDBLOCK, which lets select limit
    // the wait.
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    bool connected = connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0;
    if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
      ULONGLONG now = GetTickCount64();
      // The addresses share one deadline, so a slow one leaves less time for the next. Once it has
      // passed, 0 makes select a mere poll.
      DWORD left = now >= end ? 0 : static_cast<DWORD>(end - now);
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(s, &writable);
      FD_SET(s, &failed);
      // 2500 ms becomes 2 s and 500000 µs.
      timeval tv{static_cast<long>(left / 1000), static_cast<long>((left % 1000) * 1000)};
      // Winsock reports a failed connect in the except set, so only a writable socket counts as
      // connected.
      connected = select(0, nullptr, &writable, &failed, &tv) == 1 && FD_ISSET(s, &writable);
    }
    // Blocking again: SendText takes any failed send, WSAEWOULDBLOCK included, as a lost
    // connection.
    nonBlocking = 0;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    if (connected) {
      result = s;
    } else {
      closesocket(s);
    }
  }
  freeaddrinfo(list);
  return result;
}

}  // namespace

Client::Client() {
  WSADATA data;
  wsa_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

Client::~Client() {
  Close();
  // Only a successful WSAStartup may be balanced by WSACleanup, and Close must come first as it
  // still uses the socket.
  if (wsa_) WSACleanup();
}

// The result is false in every case, so a caller can record the reason and leave in one statement.
bool Client::Fail(std::string what) {
  error_ = std::move(what);
  return false;
}

void Client::Close() {
  if (socket_ != INVALID_SOCKET) {
    // A polite QUIT; its reply is not waited for.
    SendText("QUIT\r\n");
    shutdown(socket_, SD_BOTH);
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  // Dropped only after the QUIT, which still has to go through TLS. Clearing pending_ keeps old
  // bytes from being read as the next connection's greeting.
  tls_.reset();
  pending_.clear();
}

bool Client::SendText(std::string_view data) {
  if (socket_ == INVALID_SOCKET) return false;
  if (tls_) return tls_->Send(data);
  // send may accept only part of the data; the loop goes on with the rest.
  while (!data.empty()) {
    int n = send(socket_, data.data(), static_cast<int>(data.size()), 0);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Client::ReadReply(int& code, std::string& text) {
  for (;;) {
    Reply reply;
    size_t used = ParseReply(pending_, reply);
    if (used > 0) {
      // Only the parsed reply is removed; later bytes stay for the next call. A malformed line is
      // removed too, but its code 0 makes the call fail.
      pending_.erase(0, used);
      code = reply.code;
      text = reply.text;
      return code != 0;
    }
    // Limits the memory taken by a server that never completes its reply.
    if (pending_.size() > 64 * 1024) return false;
    if (tls_) {
      if (!tls_->Receive(pending_, wait_)) return false;
      continue;
    }
    if (!WaitReadable(socket_, wait_)) return false;
    char buffer[2048];
    int n = recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

// An empty `line` sends nothing and just reads a reply, as for the 220 greeting. `alsoAccepted` 0
// means there is no second code. On an unexpected code the server's own text becomes the error.
bool Client::Command(std::string_view line, int expected, int alsoAccepted) {
  if (!line.empty() && !SendText(line)) return Fail("send failed");
  int code = 0;
  std::string text;
  if (!ReadReply(code, text)) return Fail("no reply");
  if (code != expected && (alsoAccepted == 0 || code != alsoAccepted)) return Fail(text);
  return true;
}

bool Client::SlowCommand(std::string_view line, int expected, unsigned long waitMs) {
  unsigned long usual = wait_;
  // ReadReply takes its limit from wait_, so the longer one is swapped in and put back whatever
  // the outcome.
  wait_ = waitMs;
  bool ok = Command(line, expected);
  wait_ = usual;
  return ok;
}

bool Client::Login(const ServerSettings& s, bool usePlainLogin) {
  if (usePlainLogin) {
    std::string token;
    // AUTH PLAIN wants an empty identity, the user and the password, separated by NUL bytes: "bob"
    // and "pw" make 7 bytes. The NUL is added as a char because "\0" as a C string would add
    // nothing.
    token += '\0';
    token += s.user;
    token += '\0';
    token += s.password;
    std::string line = "AUTH PLAIN " + mail::Base64(token) + "\r\n";
    bool ok = Command(line, 235);
    Wipe(token);
    Wipe(line);
    return ok;
  }
  if (!Command("AUTH LOGIN\r\n", 334)) return false;
  if (!Command(mail::Base64(s.user) + "\r\n", 334)) return false;
  std::string line = mail::Base64(s.password) + "\r\n";
  bool ok = Command(line, 235);
  Wipe(line);
  return ok;
}

int Client::Connect(ServerSettings s) {
  Close();
  error_.clear();
  wait_ = s.replyWaitMs ? s.replyWaitMs : kDefaultReplyWaitMs;
  dataWait_ = s.dataReplyWaitMs ? s.dataReplyWaitMs : kDefaultDataReplyWaitMs;
  unsigned long connectWait = s.connectWaitMs ? s.connectWaitMs : kDefaultConnectWaitMs;
  bool login = !s.user.empty() && !s.password.empty();
  // The lambda gives every failing step an early return into the one cleanup path below.
  bool ok = [&] {
    if (!wsa_) return Fail("winsock");
    socket_ = ConnectTo(s.host, s.port, connectWait);
    if (socket_ == INVALID_SOCKET) return Fail("connect failed");
    if (!Command({}, 220)) return false;
    std::string local = LocalName();
    if (!login) return Command("HELO " + local + "\r\n", 250);

    int code = 0;
    std::string ehlo;
    if (!SendText("EHLO " + local + "\r\n") || !ReadReply(code, ehlo) || code != 250) return Fail("EHLO refused");
    Capabilities caps = ParseCapabilities(ehlo);
    if (caps.startTls) {
      if (!Command("STARTTLS\r\n", 220)) return false;
      // Bytes already here arrived unencrypted and would otherwise be read as replies from inside
      // the TLS session.
      if (!pending_.empty()) return Fail("data before the TLS handshake");
      tls_ = std::make_unique<TlsChannel>();
      if (!tls_->Handshake(socket_, s.host, connectWait, s.pinnedCertificateSha256)) {
        std::string why = tls_->Failure();
        tls_.reset();
        return Fail("TLS: " + why);
      }
      // The capabilities are asked for again because those from before TLS no longer hold; a
      // server may offer AUTH only once encrypted.
      if (!SendText("EHLO " + local + "\r\n") || !ReadReply(code, ehlo) || code != 250) return Fail("EHLO refused");
      caps = ParseCapabilities(ehlo);
    } else if (!s.allowPlaintextLogin) {
      // The password is never sent in the clear unless the deployment says so.
      return Fail("no STARTTLS and plaintext login not allowed");
    }
    if (caps.authLogin) return Login(s, false);
    if (caps.authPlain) return Login(s, true);
    return Fail("no usable login method");
  }();
  Wipe(s.password);
  if (!ok) {
    // Closed directly rather than through Close, so no QUIT goes to a peer that has just failed.
    if (socket_ != INVALID_SOCKET) {
      closesocket(socket_);
      socket_ = INVALID_SOCKET;
    }
    tls_.reset();
    pending_.clear();
    return 0;
  }
  return 1;
}

std::string Client::SendMail(std::string_view subject, std::string_view body, std::string_view recipient,
                             std::string_view sender) {
  if (socket_ == INVALID_SOCKET) return "not connected";
  if (!mail::IsSafeAddress(sender) || !mail::IsSafeAddress(recipient)) return "bad address";
  SYSTEMTIME now;
  GetLocalTime(&now);
  TIME_ZONE_INFORMATION zone;
  DWORD kind = GetTimeZoneInformation(&zone);
  // Windows gives the bias as UTC minus local time, hence the sign change below: at UTC+8 Bias is
  // -480 and biasMinutes becomes 480.
  LONG bias = zone.Bias + (kind == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : 0);
  mail::LocalTime t{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wDayOfWeek,
                    static_cast<int>(-bias)};
  std::string message = mail::BuildMessage(sender, recipient, subject, body, t);

  // The first refusal stops the chain, so the message goes out only after the server's 354. 251
  // also accepts the recipient: the server will forward the mail.
  bool ok = Command("MAIL FROM:<" + std::string(sender) + ">\r\n", 250) &&
            Command("RCPT TO:<" + std::string(recipient) + ">\r\n", 250, 251) && Command("DATA\r\n", 354) &&
            SlowCommand(mail::DataBlock(message), 250, dataWait_);
  std::string result = ok ? std::string() : (error_.empty() ? std::string("refused") : error_);
  Close();
  return result;
}

}  // namespace smtp
