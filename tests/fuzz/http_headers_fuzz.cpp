// The request headers of the page fetch. Input: the extra headers, NUL, the
// address, NUL, the cookies, NUL, one byte of method.
#include "online/http_headers.h"

#include "base/text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> parts = fuzz::Parts(fuzz::AsText(data, size), 4);
  std::string_view extra = parts[0], address = parts[1], cookies = parts[2];
  std::string agent = http::AgentString(extra);
  FUZZ_CHECK(agent.find("\r\n") == std::string::npos);
  if (!text::Contains(extra, "User-Agent:", true)) FUZZ_CHECK(agent == http::kDefaultAgent);

  std::string headers = http::CompleteHeaders(extra, address, cookies);
  // The caller's headers come first and stay as they are; what is missing is added.
  FUZZ_CHECK(extra.empty() ? text::StartsWith(headers, "Accept: */*") : text::StartsWith(headers, extra));
  for (std::string_view name : {"Accept:", "Referer:", "Accept-Language:", "Content-Type:"}) {
    FUZZ_CHECK(text::Contains(headers, name));
  }
  if (!cookies.empty()) FUZZ_CHECK(text::EndsWith(headers, "\r\nCookie: " + std::string(cookies)));

  int method = parts[3].empty() ? 0 : static_cast<signed char>(parts[3][0]);
  std::string_view verb = http::VerbOf(method);
  FUZZ_CHECK(verb == "GET" || verb == "POST" || verb == "HEAD");
  uint32_t flags = http::RequestFlags(method & 1, method & 2, method & 4);
  FUZZ_CHECK((flags & http::flag::kSecure) != 0 || (flags & http::flag::kIgnoreRedirectToHttps) != 0);
  return 0;
}
