/*
 * Checks that reply parsing reports how many bytes it used, with 0 for an incomplete reply, and
 * that login and encryption offers are read from an EHLO answer.
 */
#include "online/smtp_reply.h"

#include <gtest/gtest.h>

namespace {

TEST(Reply, MultiLineAndIncomplete) {
  smtp::Reply r;
  EXPECT_EQ(smtp::ParseReply("250-first\r\n250-sec", r), 0u);
  std::string buf = "250-first\r\n250 last\r\n220 next\r\n";
  size_t used = smtp::ParseReply(buf, r);
  // The two lines take 11 + 10 bytes; the 220 reply stays for the next call.
  EXPECT_EQ(used, 21u);
  EXPECT_EQ(r.code, 250);
  EXPECT_EQ(r.text, "250-first\r\n250 last\r\n");
  EXPECT_EQ(smtp::ParseReply("354\r\n", r), 5u);
  EXPECT_EQ(r.code, 354);
  // A malformed line is still consumed, with code 0.
  EXPECT_GT(smtp::ParseReply("hello\r\n", r), 0u);
  EXPECT_EQ(r.code, 0);
}

TEST(Capabilities, FromEhlo) {
  auto caps = smtp::ParseCapabilities("250-host\r\n250-STARTTLS\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
  EXPECT_TRUE(caps.startTls);
  EXPECT_TRUE(caps.authPlain);
  EXPECT_FALSE(caps.authLogin);
  caps = smtp::ParseCapabilities("250-host\r\n250 auth=login cram-md5\r\n");
  EXPECT_TRUE(caps.authLogin);
  EXPECT_FALSE(caps.startTls);
  // AUTHX must not count as AUTH merely because it starts the same.
  caps = smtp::ParseCapabilities("250-host\r\n250 AUTHX LOGIN\r\n");
  EXPECT_FALSE(caps.authLogin);
}

}  // namespace
