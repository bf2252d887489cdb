/*
 * Checks the request parts built without any network: the agent string, the completed header
 * block, the flags and the verb. CompleteHeaders keeps the caller's lines first and appends a
 * default for each one it does not find, with the cookies last.
 */
#include "online/http_headers.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

struct AgentCase : test_support::NamedCase {
  const char* extra;
  const char* agent;
};

class Agent : public testing::TestWithParam<AgentCase> {};

TEST_P(Agent, FromExtraHeaders) { EXPECT_EQ(http::AgentString(GetParam().extra), GetParam().agent); }

// The name is found in any case, the value is trimmed, and the end of the text closes a line as
// well as a break does.
INSTANTIATE_TEST_SUITE_P(
    Agents, Agent,
    testing::Values(AgentCase{{"None"}, "", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
                    AgentCase{{"LastLineWithoutBreak"}, "Accept: x\r\nuser-agent:  Bot/1.0 ", "Bot/1.0"},
                    AgentCase{{"MiddleLine"}, "User-Agent: A b\r\nAccept: x", "A b"}),
    test_support::CaseName());

struct HeaderCase : test_support::NamedCase {
  const char* extra;
  const char* cookies;
  const char* expected;
};

class Headers : public testing::TestWithParam<HeaderCase> {};

TEST_P(Headers, Completed) {
  EXPECT_EQ(http::CompleteHeaders(GetParam().extra, "example.com", GetParam().cookies), GetParam().expected);
}

// Accept-Language is looked for with exact case, so "accept-language: en" stays and the default
// zh-cn is added after it. Given cookies get a line of their own even when the caller already
// wrote a Cookie line.
INSTANTIATE_TEST_SUITE_P(
    Completion, Headers,
    testing::Values(
        HeaderCase{{"Empty"},
                   "",
                   "",
                   "Accept: */*\r\nReferer: example.com\r\nAccept-Language: zh-cn\r\n"
                   "Content-Type: application/x-www-form-urlencoded"},
        HeaderCase{{"OwnLanguage"},
                   "Accept-Language: en",
                   "",
                   "Accept-Language: en\r\nAccept: */*\r\nReferer: example.com\r\n"
                   "Content-Type: application/x-www-form-urlencoded"},
        HeaderCase{{"SmallLetterLanguageGetsDefaultToo"},
                   "accept-language: en\r\nAccept: text/html\r\nReferer: r\r\nContent-Type: t",
                   "",
                   "accept-language: en\r\nAccept: text/html\r\nReferer: r\r\nContent-Type: t\r\n"
                   "Accept-Language: zh-cn"},
        HeaderCase{{"CookieAppendedBesideOwn"},
                   "Cookie: z=9\r\nAccept: a\r\nReferer: r\r\nAccept-Language: l\r\nContent-Type: t",
                   "a=1; b=2",
                   "Cookie: z=9\r\nAccept: a\r\nReferer: r\r\nAccept-Language: l\r\nContent-Type: t\r\n"
                   "Cookie: a=1; b=2"}),
    test_support::CaseName());

// The third argument swaps bit 0x4000 for 0x800000. The first two, set together, add 0x80000 and
// 0x200000 to the base value.
TEST(RequestFlags, NoticeRequests) {
  EXPECT_EQ(http::RequestFlags(false, false, false), 0x80004010u);
  EXPECT_EQ(http::RequestFlags(false, false, true), 0x80800010u);
  EXPECT_EQ(http::RequestFlags(true, true, false), 0x80004010u | 0x80000u | 0x200000u);
}

TEST(Verb, OutOfRangeIsGet) {
  EXPECT_EQ(http::VerbOf(1), "POST");
  EXPECT_EQ(http::VerbOf(2), "HEAD");
  EXPECT_EQ(http::VerbOf(3), "GET");
  EXPECT_EQ(http::VerbOf(-1), "GET");
}

}  // namespace
