/*
 * Checks the pieces of a feedback mail, from Base64 and the encoded subject to the whole message
 * and the data block that ends it. Expected texts are exact bytes, so the Chinese literals must be
 * compiled as GBK for the encoded values to match.
 */
#include "online/mail_message.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

struct Base64Case : test_support::NamedCase {
  const char* in;
  const char* out;
};

class Base64 : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64, Encodes) { EXPECT_EQ(mail::Base64(GetParam().in), GetParam().out); }

// HighBytes fails if bytes from 0x80 up are shifted as signed values.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64,
                         testing::Values(Base64Case{{"Empty"}, "", ""}, Base64Case{{"One"}, "f", "Zg=="},
                                         Base64Case{{"Two"}, "fo", "Zm8="}, Base64Case{{"Three"}, "foo", "Zm9v"},
                                         Base64Case{{"Six"}, "foobar", "Zm9vYmFy"},
                                         Base64Case{{"HighBytes"}, "\xff\xfe\x80", "//6A"}),
                         test_support::CaseName());

TEST(Base64, LinesOf76) {
  std::string lines = mail::Base64Lines(std::string(100, 'a'));
  // 100 bytes make 34 groups of four, 136 characters, in lines of 76 and 60 with a break of two
  // after each.
  ASSERT_EQ(lines.size(), 136u + 4u);
  EXPECT_EQ(lines.substr(76, 2), "\r\n");
  EXPECT_EQ(lines.substr(lines.size() - 2), "\r\n");
}

TEST(Subject, EncodedWordsOnCharacterBoundaries) {
  EXPECT_EQ(mail::EncodeSubject("皮肤挂载器反馈"), "=?gb2312?B?xqS39LnS1NjG97e0wKE=?=");
  EXPECT_EQ(mail::EncodeSubject("plain"), "plain");
  // The CR and the LF each become a space, so the text cannot start a header line of its own.
  EXPECT_EQ(mail::EncodeSubject("a\r\nBcc: x"), "a  Bcc: x");
  // 30 two-byte characters: two words, the first of 22 characters (44 bytes).
  std::string longSubject;
  for (int i = 0; i < 30; ++i) longSubject += "反";
  std::string encoded = mail::EncodeSubject(longSubject);
  size_t fold = encoded.find("\r\n ");
  ASSERT_NE(fold, std::string::npos);
  // 44 bytes encode to 60 characters, 73 with the 13 around them. One more character would need 64
  // and make 77, over the 75 allowed for an encoded word.
  EXPECT_LE(fold, 75u);
  EXPECT_EQ(encoded.substr(0, fold), "=?gb2312?B?" + mail::Base64(longSubject.substr(0, 44)) + "?=");
}

TEST(Body, NameAndContactLines) {
  EXPECT_EQ(mail::FeedbackBody("line1\r\nline2", "匿名", ""), "line1\r\nline2\r\n名字：匿名\r\n联系方式：");
  EXPECT_EQ(mail::CharsetOf("abc"), "us-ascii");
  EXPECT_EQ(mail::CharsetOf("a名"), "gb2312");
}

TEST(Address, RejectsWhatCouldBreakACommand) {
  // An address needs an @ and may hold no space, line break or ">", which would end it early
  // inside a command.
  EXPECT_TRUE(mail::IsSafeAddress("feedback@example.com"));
  EXPECT_FALSE(mail::IsSafeAddress(""));
  EXPECT_FALSE(mail::IsSafeAddress("a@b\r\nRCPT TO:<c@d>"));
  EXPECT_FALSE(mail::IsSafeAddress("a@b>"));
  EXPECT_FALSE(mail::IsSafeAddress("a b@c"));
  EXPECT_FALSE(mail::IsSafeAddress("ab.c"));
}

TEST(Message, WholeMessage) {
  // The last two fields are the weekday, 3 for Wed, and the offset from UTC in minutes: 480 gives
  // +0800, and -330 below gives -0530.
  mail::LocalTime t{2026, 12, 16, 10, 3, 9, 3, 480};
  std::string m = mail::BuildMessage("s@x.org", "r@y.org", "皮肤挂载器反馈", "hi", t);
  EXPECT_EQ(m,
            "From: \"s@x.org\" <s@x.org>\r\nTo: <r@y.org>\r\nSubject: =?gb2312?B?xqS39LnS1NjG97e0wKE=?=\r\n"
            "Date: Wed, 16 Dec 2026 10:03:09 +0800\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=\"us-ascii\"\r\nContent-Transfer-Encoding: base64\r\n\r\naGk=\r\n");
  mail::LocalTime west{2026, 1, 2, 0, 0, 0, 5, -330};
  EXPECT_EQ(mail::FormatDate(west), "Fri, 2 Jan 2026 00:00:00 -0530");
}

TEST(DataBlock, DotStuffingAndEnd) {
  // A line's leading dot is doubled so that it is not read as the lone dot that ends the data.
  // Text without a final line break gets one first.
  EXPECT_EQ(mail::DataBlock(".a\r\nb\r\n.\r\n"), "..a\r\nb\r\n..\r\n.\r\n");
  EXPECT_EQ(mail::DataBlock("x"), "x\r\n.\r\n");
}

}  // namespace
