/*
 * Sends real requests through PageFetch and PageTextFetch to a loopback server and checks both
 * ends: what the caller gets back, and the raw request the server recorded. The fixture starts a
 * new server for each of its tests, so request numbers begin at zero in each. Later tests cover
 * the size limit, deadlines and failures, where the result must show how far the request came. The
 * two tests outside the fixture manage their own server, since one needs it gone before fetching.
 */
#include "online/http_fetch.h"

#include <gtest/gtest.h>

#include "tests/online/loopback_server.h"

namespace {

using online_test::LoopbackServer;

class HttpFetch : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test builds an address with port
  // 0.
  void SetUp() override { ASSERT_TRUE(server_.Ready()); }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }
  // Counts from zero, though the server's files start at request-1.bin. A request that never
  // arrived reads as an empty string, so the caller's comparison fails instead of indexing past
  // the end.
  std::string Request(size_t i) const {
    auto all = server_.Requests();
    return i < all.size() ? all[i] : std::string();
  }
  // The leading line break and the trailing ": " pin the whole name, so "Accept" does not match
  // "Accept-Language". The 4 skips those two characters on either side of the name. The name is
  // compared with exact case.
  static std::string Line(const std::string& request, std::string_view name) {
    size_t at = request.find("\r\n" + std::string(name) + ": ");
    if (at == std::string::npos) return "<missing>";
    at += 4 + name.size();
    return request.substr(at, request.find("\r\n", at) - at);
  }
  static std::string Body(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

  LoopbackServer server_{"http"};
};

TEST_F(HttpFetch, DefaultRequestWithoutScheme) {
  std::string address = "127.0.0.1:" + std::to_string(server_.Port()) + "/echo?x=1&y=/z";
  EXPECT_EQ(http::PageTextFetch(address), "ok:/echo?x=1&y=/z");
  std::string r = Request(0);
  EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET /echo?x=1&y=/z HTTP/1.1");
  EXPECT_EQ(Line(r, "User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(Line(r, "Accept"), "*/*");
  // The Referer is the address just as the caller gave it, here without a scheme.
  EXPECT_EQ(Line(r, "Referer"), address);
  EXPECT_EQ(Line(r, "Accept-Language"), "zh-cn");
  EXPECT_EQ(Line(r, "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(Line(r, "Cookie"), "<missing>");
  EXPECT_EQ(Body(r), "");
}

TEST_F(HttpFetch, OwnAgentAndLanguage) {
  http::FetchRequest q;
  q.address = Base() + "/echo";
  // The doubled space and the one at the end are deliberate: the agent must arrive trimmed.
  q.extraHeaders = "Accept-Language: en\r\nUser-Agent:  TestAgent/2.0 ";
  http::PageFetch(q);
  std::string r = Request(0);
  EXPECT_EQ(Line(r, "User-Agent"), "TestAgent/2.0");
  EXPECT_EQ(r.find("zh-cn"), std::string::npos);
  EXPECT_EQ(Line(r, "Accept-Language"), "en");
}

struct MethodCase {
  const char* name;
  int method;
  const char* bodyText;
  const char* bodyBytes;
  const char* verb;
  const char* sent;
};

// Method 1 is POST, 2 is HEAD and any other number tried here is GET. Bytes win over text when
// both are given; GET drops both, while HEAD still sends its body.
TEST_F(HttpFetch, MethodsAndBodies) {
  const MethodCase cases[] = {
      {"PostBytesWin", 1, "text=1", "bytes=2", "POST", "bytes=2"},
      {"PostTextWhenNoBytes", 1, "text=1", "", "POST", "text=1"},
      {"GetSendsNoBody", 0, "text=1", "bytes=2", "GET", ""},
      {"ThreeIsGet", 3, "text=1", "", "GET", ""},
      {"MinusOneIsGet", -1, "", "", "GET", ""},
      {"Head", 2, "h=1", "", "HEAD", "h=1"},
  };
  size_t i = 0;
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.name);
    http::FetchRequest q;
    q.address = Base() + "/m";
    q.method = c.method;
    q.bodyText = c.bodyText;
    q.bodyBytes = c.bodyBytes;
    http::PageFetch(q);
    // One fetch makes one recorded request, so the index moves in step with the cases.
    std::string r = Request(i++);
    EXPECT_EQ(r.substr(0, r.find(' ')), c.verb);
    EXPECT_EQ(Body(r), c.sent);
  }
}

TEST_F(HttpFetch, CookiesNotGiven) {
  http::FetchRequest q;
  q.address = Base() + "/cookies";
  http::FetchResult res = http::PageFetch(q);
  // With no cookies given there is no merge, and the pairs keep the space after the semicolon; the
  // merging test below gets "a=3;c=4" from the same page.
  EXPECT_EQ(res.newCookies, "a=3; c=4");
  EXPECT_NE(res.responseHeaders.find("\r\nSet-Cookie: c=4"), std::string::npos);
  EXPECT_FALSE(q.cookies.has_value());
}

TEST_F(HttpFetch, CookiesGivenAreSentAloneAndMerged) {
  // The first request fills the library's cookie store; the given cookies
  // must still travel alone on the second.
  http::FetchRequest first;
  first.address = Base() + "/cookies";
  http::PageFetch(first);

  http::FetchRequest q;
  q.address = Base() + "/cookies";
  q.cookies = "a=1; b=2";
  http::FetchResult res = http::PageFetch(q);
  EXPECT_EQ(Line(Request(1), "Cookie"), "a=1; b=2");
  EXPECT_EQ(*q.cookies, "a=3; c=4; b=2");
  EXPECT_EQ(res.newCookies, "a=3;c=4");

  http::FetchRequest del;
  del.address = Base() + "/deleted";
  del.cookies = "a=1; b=2";
  http::PageFetch(del);
  EXPECT_EQ(*del.cookies, "b=2");

  // An empty cookie string is not the same as none: no Cookie line is sent, not even from the
  // library's store, yet the reply's cookies are still merged in. This is the fourth request of
  // the test, hence index 3.
  http::FetchRequest empty;
  empty.address = Base() + "/cookies";
  empty.cookies = "";
  http::PageFetch(empty);
  EXPECT_EQ(Line(Request(3), "Cookie"), "<missing>");
  EXPECT_EQ(*empty.cookies, "a=3; c=4");
}

TEST_F(HttpFetch, Redirects) {
  http::FetchRequest follow;
  follow.address = Base() + "/redirect";
  EXPECT_EQ(http::PageFetch(follow).body, "target");
  // Following the redirect costs two requests; the one that stays adds a single one, which makes
  // three below.
  ASSERT_EQ(server_.Requests().size(), 2u);

  http::FetchRequest stay;
  stay.address = Base() + "/redirect";
  stay.noRedirect = true;
  http::FetchResult res = http::PageFetch(stay);
  EXPECT_EQ(res.body, "moved");
  EXPECT_EQ(res.newCookies, "r=1");
  EXPECT_EQ(server_.Requests().size(), 3u);
}

TEST_F(HttpFetch, ZeroByteAndErrorPages) {
  http::FetchRequest q;
  q.address = Base() + "/zero";
  // The explicit length 7 keeps the zero byte in the expected string. PageFetch returns the whole
  // body, PageTextFetch ends at the first zero.
  EXPECT_EQ(http::PageFetch(q).body, std::string("abc\0def", 7));
  EXPECT_EQ(http::PageTextFetch(Base() + "/zero"), "abc");
  EXPECT_EQ(http::PageTextFetch(Base() + "/missing"), "no such page");
}

TEST_F(HttpFetch, Utf8PageDecodedToGbk) {
  std::string text = http::DecodePageText(http::PageTextFetch(Base() + "/utf8"));
  ASSERT_GE(text.size(), 6u);
  // Four bytes are two characters in GBK, so the literal matches only if this source is compiled
  // with a GBK execution character set.
  EXPECT_EQ(text.substr(0, 4), "公告");
  EXPECT_NE(text.find('?'), std::string::npos);  // the emoji has no GBK form
  EXPECT_EQ(text.back(), '\x80');                // the euro sign has
  EXPECT_EQ(http::DecodePageText(""), "");
}

TEST_F(HttpFetch, HttpsAddressSpeaksTlsToItsPort) {
  std::string address = "HTTPS://127.0.0.1:" + std::to_string(server_.Port()) + "/secure?q=1";
  // The server does not complete a TLS handshake, so the text is empty. What matters is the
  // recorded first byte, which shows that the capital scheme chose TLS on the given port.
  EXPECT_EQ(http::PageTextFetch(address, 3000), "");
  ASSERT_TRUE(server_.WaitFile("request-1.bin", 3000));
  std::string r = Request(0);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0], '\x16');  // a TLS handshake record, not an HTTP request line
}

// A limit of 0 means no limit. The small sizes are those of the bodies: "ok:/echo" is 8 bytes and
// "no such page" 12. A body cut by the limit keeps its status 200 but is not whole.
TEST_F(HttpFetch, StatusWholenessAndSizeLimit) {
  struct Case {
    const char* path;
    size_t maxBodyBytes;
    int status;
    bool whole, tooLarge;
    size_t bodySize;
  } cases[] = {
      {"/echo", 0, 200, true, false, 8},
      {"/missing", 0, 404, true, false, 12},
      {"/large", 64 * 1024, 200, false, true, 64 * 1024},
      {"/large", 0, 200, true, false, 200 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.maxBodyBytes));
    for (DWORD deadline : {0u, 5000u}) {  // on the calling thread, and on a thread of its own
      http::FetchRequest q;
      q.address = Base() + c.path;
      q.maxBodyBytes = c.maxBodyBytes;
      q.deadlineMs = deadline;
      http::FetchResult r = http::PageFetch(q);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.whole, c.whole);
      EXPECT_EQ(r.tooLarge, c.tooLarge);
      EXPECT_FALSE(r.deadlinePassed);
      // The large page is the (empty) notice page and 200 KB of spaces; the
      // cap stops at a whole chunk below it.
      if (c.tooLarge) {
        // With the 64 KB limit the size must lie above 64512 and at most 65536.
        EXPECT_LE(r.body.size(), c.bodySize);
        EXPECT_GT(r.body.size(), c.bodySize - 1024);
      } else {
        EXPECT_EQ(r.body.size(), c.bodySize);
      }
    }
  }
}

// A deadline moves the request to a thread of its own, and the merged cookies must still reach the
// caller's q.
TEST_F(HttpFetch, CookiesComeBackFromARequestWithADeadline) {
  http::FetchRequest q;
  q.address = Base() + "/cookies";
  q.cookies = "a=1; b=2";
  q.deadlineMs = 5000;
  http::FetchResult r = http::PageFetch(q);
  EXPECT_EQ(r.body, "cookies");
  EXPECT_EQ(*q.cookies, "a=3; c=4; b=2");
}

// Servers that hold a request: a per-handle time-out bounds one receive, the
// deadline the whole request.
TEST_F(HttpFetch, DeadlineEndsTheRequestWhateverTheServerDoes) {
  // Bytes that arrived before the deadline are not handed out, so the body is empty for every
  // path. The lower bound shows that the fetch really waited, with 100 ms left for the coarse tick
  // count.
  for (const char* path : {"/silent", "/trickle", "/slow"}) {
    SCOPED_TRACE(path);
    http::FetchRequest q;
    q.address = Base() + path;
    q.deadlineMs = 1500;
    DWORD start = GetTickCount();
    http::FetchResult r = http::PageFetch(q);
    DWORD took = GetTickCount() - start;
    EXPECT_TRUE(r.deadlinePassed);
    EXPECT_FALSE(r.whole);
    EXPECT_EQ(r.body, "");
    EXPECT_GE(took, 1400u);
    EXPECT_LT(took, 2500u);
  }
}

TEST(HttpFetchFailures, UnreachablePortGivesEmptyAtOnce) {
  // A port that was free a moment ago.
  int port;
  {
    // The probe's destructor waits for the server to report that it stopped, so the port is
    // normally closed again when the block ends.
    LoopbackServer probe("http");
    ASSERT_TRUE(probe.Ready());
    port = probe.Port();
  }
  DWORD start = GetTickCount();
  http::FetchRequest q;
  q.address = "http://127.0.0.1:" + std::to_string(port) + "/";
  q.cookies = "a=1";
  http::FetchResult res = http::PageFetch(q);
  EXPECT_EQ(res.body, "");
  EXPECT_EQ(res.status, 0);
  EXPECT_FALSE(res.whole);
  // No reply means status 0 and no status line, and the caller's cookies stay as they were.
  EXPECT_EQ(res.responseHeaders.find("HTTP/"), std::string::npos);
  EXPECT_EQ(res.newCookies, "");
  EXPECT_EQ(*q.cookies, "a=1");
  EXPECT_LT(GetTickCount() - start, 3000u);
  EXPECT_EQ(http::PageTextFetch(q.address), "");
}

TEST(HttpFetchFailures, SilentServerEndsWithTimeout) {
  LoopbackServer server("http");
  ASSERT_TRUE(server.Ready());
  DWORD start = GetTickCount();
  EXPECT_EQ(http::PageTextFetch("http://127.0.0.1:" + std::to_string(server.Port()) + "/silent", 1500), "");
  DWORD took = GetTickCount() - start;
  // The bound is loose, over five times the 1500 ms given: it proves that the wait ends, not
  // exactly when.
  EXPECT_LT(took, 8000u);
}

}  // namespace
