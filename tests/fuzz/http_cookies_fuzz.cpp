// Cookies of the page fetch: the response's Set-Cookie lines and the merge
// with the caller's cookies. Input: the response headers, NUL, the caller's
// cookies.
#include "online/http_cookies.h"

#include "base/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<std::string_view> Items(std::string_view s) {
  std::vector<std::string_view> items;
  for (;;) {
    size_t at = s.find("; ");
    items.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return items;
    s.remove_prefix(at + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> parts = fuzz::Parts(fuzz::AsText(data, size), 2);
  std::string headers = http::NormalizeSetCookie(parts[0]);
  // Only the letter case of the name changes.
  FUZZ_CHECK(headers.size() == parts[0].size());
  FUZZ_CHECK(text::Find(headers, parts[0], 1, true) == (parts[0].empty() ? -1 : 1));
  FUZZ_CHECK(http::NormalizeSetCookie(headers) == headers);

  std::string fresh = http::NewCookies(headers);
  std::string cookies(parts[1]);
  std::string merged = http::MergeCookies(cookies, fresh);
  FUZZ_CHECK(merged == cookies);
  if (merged.empty()) return 0;
  // "name=value" items joined by "; ": no spaces of their own, no empty,
  // deleted or repeated items.
  std::vector<std::string_view> items = Items(merged);
  for (size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(!items[i].empty());
    FUZZ_CHECK(items[i].find(' ') == std::string_view::npos);
    FUZZ_CHECK(!text::EndsWith(items[i], "=deleted"));
    for (size_t j = 0; j < i; ++j) FUZZ_CHECK(items[i] != items[j]);
  }
  return 0;
}
