/*
 * Checks how cookies are read from response headers and merged into those a caller holds.
 * Set-Cookie names are first brought to one spelling, then NewCookies joins the bare name=value
 * pairs.
 */
#include "online/http_cookies.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

constexpr const char* kHeaders =
    "HTTP/1.1 200 OK\r\nSET-COOKIE: a=3; path=/\r\nContent-Type: text/html\r\nset-cookie: c=4\r\n\r\n";

TEST(NewCookies, AttributesDroppedCaseNormalised) {
  std::string h = http::NormalizeSetCookie(kHeaders);
  EXPECT_NE(h.find("Set-Cookie: a=3"), std::string::npos);
  EXPECT_NE(h.find("Set-Cookie: c=4"), std::string::npos);
  EXPECT_EQ(http::NewCookies(h), "a=3; c=4");
  EXPECT_EQ(http::NewCookies("HTTP/1.1 200 OK\r\n\r\n"), "");
}

struct MergeCase : test_support::NamedCase {
  const char* cookies;
  const char* fresh;
  const char* merged;
  const char* freshAfter;
};

class Merge : public testing::TestWithParam<MergeCase> {};

// Both arguments of MergeCookies are changed, hence the local copies: the first becomes the merged
// text, the second loses the space after each semicolon.
TEST_P(Merge, Result) {
  std::string c = GetParam().cookies, n = GetParam().fresh;
  EXPECT_EQ(http::MergeCookies(c, n), GetParam().merged);
  EXPECT_EQ(c, GetParam().merged);
  EXPECT_EQ(n, GetParam().freshAfter);
}

// Fresh items lead and old ones follow unless replaced: "a=1; b=2" with "a=3; c=4" gives "a=3;
// c=4; b=2". The value "deleted" removes both old and new a.
INSTANTIATE_TEST_SUITE_P(
    Cookies, Merge,
    testing::Values(MergeCase{{"NewWinsOldKept"}, "a=1; b=2", "a=3; c=4", "a=3; c=4; b=2", "a=3;c=4"},
                    MergeCase{{"DeletedGoesWithOldValue"}, "a=1; b=2", "a=deleted", "b=2", "a=deleted"},
                    MergeCase{{"EmptyCookiesGiven"}, "", "a=3; c=4", "a=3; c=4", "a=3;c=4"},
                    MergeCase{{"NothingAtAll"}, "", "", "", ""},
                    MergeCase{{"SameItemTwice"}, "x=1; x=1", "", "x=1", ""},
                    MergeCase{{"NamesCompareExactly"}, "A=1", "a=2", "a=2; A=1", "a=2"}),
    test_support::CaseName());

}  // namespace
