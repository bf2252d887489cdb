/*
 * Runs the SMTP client against real server processes on loopback and compares what those servers
 * recorded with what was sent. Connect covers everything up to and including the login and returns
 * 1 on success; SendMail then returns an empty string on success or an error text. The servers
 * leave mails, envelopes and login logs as files, which the tests read back. Other tests make the
 * server slow, faulty or absent and bound the time the client may take.
 */
#include "online/smtp_client.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "online/mail_message.h"
#include "tests/online/loopback_server.h"

namespace {

using online_test::LoopbackServer;

constexpr char kSender[] = "sender@example.org";
constexpr char kRecipient[] = "authors@example.org";
constexpr char kSubject[] = "皮肤挂载器反馈";

// Leaves the certificate pin, the plaintext login permission and the other settings at their
// defaults, so a test that needs them sets them on the result.
smtp::ServerSettings Settings(const std::string& host, int port, std::string user = "", std::string password = "") {
  smtp::ServerSettings s;
  s.host = host;
  s.port = port;
  s.user = std::move(user);
  s.password = std::move(password);
  return s;
}

// The message as the peer stored it, with the Date line the client wrote.
std::string ExpectedMail(const std::string& received, const std::string& body) {
  // The date can't be predicted, so it is copied from the received mail. The marker is 8
  // characters long, so the value starts at at + 8; the search for its end starts at at + 2 to
  // skip the line break that opens the marker. Without a Date line the date stays empty and the
  // comparison fails, since the expected text still holds the header.
  size_t at = received.find("\r\nDate: ");
  std::string date = at == std::string::npos ? "" : received.substr(at + 8, received.find("\r\n", at + 2) - at - 8);
  return std::string("From: \"") + kSender + "\" <" + kSender + ">\r\nTo: <" + kRecipient +
         ">\r\nSubject: =?gb2312?B?xqS39LnS1NjG97e0wKE=?=\r\nDate: " + date +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"" + std::string(mail::CharsetOf(body)) +
         "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + mail::Base64Lines(body);
}

TEST(SmtpClient, PlainServerWithoutLoginGetsTheMailByteForByte) {
  LoopbackServer server("smtp");
  ASSERT_TRUE(server.Ready());
  smtp::Client client;
  ASSERT_EQ(client.Connect(Settings("127.0.0.1", server.Port())), 1) << client.LastError();
  // The body holds a line that starts with a dot, a QUIT line and a lone dot, which would end the
  // data if sent raw. Base64 has no dot in its alphabet, so none of them can show up as protocol
  // text.
  std::string body = mail::FeedbackBody("第一行\r\n.以点开头\r\nQUIT\r\n.\r\n", "张三", "QQ 123");
  EXPECT_EQ(client.SendMail(kSubject, body, kRecipient, kSender), "");
  ASSERT_TRUE(server.WaitFile("mail-1.eml"));
  std::string received = server.ReadFile("mail-1.eml");
  EXPECT_EQ(received, ExpectedMail(received, body));
  EXPECT_NE(received.find("\r\nDate: "), std::string::npos);
  EXPECT_EQ(server.ReadFile("envelope-1.txt"),
            std::string("MAIL FROM:") + kSender + "\nRCPT TO:" + kRecipient + "\nTLS:no\nAUTH:no\n");

  // An ASCII body is sent as us-ascii; a second connection sends a second mail.
  ASSERT_EQ(client.Connect(Settings("127.0.0.1", server.Port())), 1);
  EXPECT_EQ(client.SendMail(kSubject, "plain text", kRecipient, kSender), "");
  ASSERT_TRUE(server.WaitFile("mail-2.eml"));
  received = server.ReadFile("mail-2.eml");
  EXPECT_EQ(received, ExpectedMail(received, "plain text"));
}

TEST(SmtpClient, AddressesThatCouldInjectCommandsAreRefused) {
  LoopbackServer server("smtp");
  ASSERT_TRUE(server.Ready());
  smtp::Client client;
  ASSERT_EQ(client.Connect(Settings("127.0.0.1", server.Port())), 1);
  // The recipient holds a line break and a second RCPT command. SendMail must return an error, and
  // no mail may reach the server.
  EXPECT_NE(client.SendMail(kSubject, "x", "a@b.org>\r\nRCPT TO:<evil@c.org", kSender), "");
  // Gives the server time to store a mail, so that the check with no wait doesn't pass merely
  // because it looked too early.
  Sleep(300);
  EXPECT_FALSE(server.WaitFile("mail-1.eml", 0));
}

struct TlsCase {
  const char* name;
  std::vector<std::string> options;
  const char* pin;  // "peer": the peer's certificate
  const char* password;
  int connected;
  const char* authLog;  // what the peer saw of the login
};

// Each case starts its own server, so the login log holds only the attempts of that case. With
// LOGIN excluded on the server, the client is expected to log in by PLAIN.
TEST(SmtpClient, StartTlsThenLogin) {
  const TlsCase cases[] = {
      {"LoginOverTls", {"--make-cert", "--user", "u", "--password", "p"}, "peer", "p", 1, "LOGIN ok\n"},
      {"PlainOverTls", {"--make-cert", "--user", "u", "--password", "p", "--exclude", "LOGIN"}, "peer", "p", 1,
       "PLAIN ok\n"},
      {"UntrustedCertificateGetsNoPassword", {"--make-cert", "--user", "u", "--password", "p"}, "", "p", 0, ""},
      {"OtherPinnedCertificateGetsNoPassword",
       {"--make-cert", "--user", "u", "--password", "p"},
       "00000000000000000000000000000000000000000000000000000000000000ff",
       "p",
       0,
       ""},
      {"WrongPassword", {"--make-cert", "--user", "u", "--password", "p"}, "peer", "q", 0, "LOGIN refused\n"},
  };
  for (const TlsCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server("smtp", c.options);
    ASSERT_TRUE(server.Ready());
    smtp::ServerSettings settings = Settings("localhost", server.Port(), "u", c.password);
    // The certificate is made by the server at its start, so its hash can be read only once the
    // server is ready. Any other pin text, the empty one included, goes to the client as it
    // stands.
    settings.pinnedCertificateSha256 = std::string(c.pin) == "peer" ? server.ReadFile("cert.sha256") : c.pin;
    smtp::Client client;
    EXPECT_EQ(client.Connect(settings), c.connected) << client.LastError();
    // Checked for failed connections too: an empty log shows that the client gave up on the
    // certificate before it tried to log in, while a wrong password leaves a refused attempt.
    EXPECT_EQ(server.ReadFile("auth.log"), c.authLog);
    if (c.connected != 1) continue;
    EXPECT_EQ(client.SendMail(kSubject, "over tls", kRecipient, kSender), "");
    ASSERT_TRUE(server.WaitFile("mail-1.eml"));
    EXPECT_EQ(server.ReadFile("envelope-1.txt"),
              std::string("MAIL FROM:") + kSender + "\nRCPT TO:" + kRecipient + "\nTLS:yes\nAUTH:yes\n");
  }
}

TEST(SmtpClient, NoStartTlsMeansNoLoginUnlessAllowed) {
  LoopbackServer server("smtp", {"--user", "u", "--password", "p"});
  ASSERT_TRUE(server.Ready());
  smtp::Client client;
  // The server offers no encryption, so a connection with a user and password fails by default
  // instead of sending them in the clear.
  EXPECT_EQ(client.Connect(Settings("127.0.0.1", server.Port(), "u", "p")), 0);
  EXPECT_EQ(server.ReadFile("auth.log"), "");

  smtp::ServerSettings allowed = Settings("127.0.0.1", server.Port(), "u", "p");
  allowed.allowPlaintextLogin = true;
  ASSERT_EQ(client.Connect(allowed), 1) << client.LastError();
  // The same server handled both connections, so exactly one entry also confirms that the first
  // one never tried to log in.
  EXPECT_EQ(server.ReadFile("auth.log"), "LOGIN ok\n");
  EXPECT_EQ(client.SendMail(kSubject, "x", kRecipient, kSender), "");
}

// An empty password skips the login even though a user is set. Connect therefore succeeds, and the
// server's refusal surfaces only as the error text of SendMail.
TEST(SmtpClient, EmptyPasswordConnectsWithoutLoginAndTheServerRefuses) {
  LoopbackServer server("smtp", {"--user", "u", "--password", "p"});
  ASSERT_TRUE(server.Ready());
  smtp::Client client;
  ASSERT_EQ(client.Connect(Settings("127.0.0.1", server.Port(), "u", "")), 1);
  EXPECT_NE(client.SendMail(kSubject, "x", kRecipient, kSender), "");
}

struct FaultCase {
  const char* name;
  const char* sinkOptions;
  // True when the fault strikes during the greeting exchange. Otherwise Connect must succeed and
  // SendMail must report the error.
  bool failsAtConnect;
};

TEST(SmtpClient, ServerFaultsFailWithinTheReplyWait) {
  const FaultCase cases[] = {
      {"DroppedAtMail", "-q MAIL", false},  {"Closing421AtRcpt", "-Q RCPT", false},
      {"Soft4xxAtMail", "-r MAIL", false},  {"Hard5xxAtRcpt", "-f RCPT", false},
      {"AbortAfterData", "-A 0", false},    {"SilentAfterData", "-w 6", false},
      {"Closing421AtHelo", "-Q HELO", true},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server("sink", {"--sink", c.sinkOptions});
    ASSERT_TRUE(server.Ready());
    smtp::Client client;
    DWORD start = GetTickCount();
    int connected = client.Connect(Settings("127.0.0.1", server.Port()));
    EXPECT_EQ(connected, c.failsAtConnect ? 0 : 1) << client.LastError();
    if (connected == 1) {
      EXPECT_NE(client.SendMail(kSubject, "x", kRecipient, kSender), "");
    }
    // The limit covers Connect and SendMail together: one reply wait plus 1.5 s of slack. The
    // unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 gives
    // 512 ms.
    EXPECT_LT(GetTickCount() - start, smtp::kDefaultReplyWaitMs + 1500);
  }
}

// Every reply may take the reply wait, the one to the end of the data much
// longer: servers check and store the mail before they answer it.
TEST(SmtpClient, RepliesWaitTheirOwnTime) {
  struct Case {
    const char* name;
    const char* delay;      // before each reply
    const char* dataDelay;  // before the reply to the end of the data
    bool sent;
    // The lower bound shows that the client really waited. With 1.2 s before each reply, the
    // greeting, EHLO, MAIL, RCPT, DATA and the end of the data take 6 * 1.2 = 7.2 s, above the
    // floor of 7000 ms. For the late greeting, it shows that the client did not give up early.
    DWORD leastMs, mostMs;
  } cases[] = {
      {"SlowEndOfData", "0.2", "8", true, 8000, 12000},
      {"EachReplyWithinTheWait", "1.2", "1.2", true, 7000, 11000},
      {"GreetingPastTheWait", "3", "0", false, 1900, smtp::kDefaultReplyWaitMs + 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server("slowsmtp", {"--delay", c.delay, "--data-delay", c.dataDelay});
    ASSERT_TRUE(server.Ready());
    smtp::Client client;
    DWORD start = GetTickCount();
    // SendMail runs only after a successful Connect, so a late greeting ends the attempt there and
    // the time measured is that of Connect alone.
    bool sent = client.Connect(Settings("127.0.0.1", server.Port())) == 1 &&
                client.SendMail(kSubject, "x", kRecipient, kSender).empty();
    DWORD took = GetTickCount() - start;
    EXPECT_EQ(sent, c.sent) << client.LastError();
    EXPECT_GE(took, c.leastMs);
    EXPECT_LT(took, c.mostMs);
  }
}

TEST(SmtpClient, NothingListeningFailsAtOnce) {
  // The probe server serves only to find a port number. It goes out of scope before the client
  // connects, so nothing should be listening there any more.
  int port;
  {
    LoopbackServer probe("http");
    ASSERT_TRUE(probe.Ready());
    port = probe.Port();
  }
  smtp::Client client;
  EXPECT_EQ(client.Connect(Settings("127.0.0.1", port)), 0);
  // Sending after a failed Connect must return an error text, not the empty string that means
  // success.
  EXPECT_NE(client.SendMail(kSubject, "x", kRecipient, kSender), "");
}

}  // namespace
