/*
 * Prepares what a request needs before it is sent: agent, header text, flags and verb. The
 * functions share no state and depend only on their arguments, so each can be called alone and in
 * any order.
 */
#include "online/http_headers.h"

#include "base/text.h"

namespace http {

std::string AgentString(std::string_view extraHeaders) {
  int at = text::Find(extraHeaders, "User-Agent:", 1, true);
  if (at == -1) return std::string(kDefaultAgent);
  // Find counts from 1, and 11 is the length of "User-Agent:". A line with no value gives an empty
  // agent, not the default one.
  size_t from = static_cast<size_t>(at - 1) + 11;
  size_t end = extraHeaders.find("\r\n", from);
  if (end == std::string_view::npos) end = extraHeaders.size();
  return text::Trim(extraHeaders.substr(from, end - from));
}

std::string CompleteHeaders(std::string_view extraHeaders, std::string_view address, std::string_view cookies) {
  std::string h(extraHeaders);
  if (h.empty()) {
    h = "Accept: */*";
  } else if (!text::Contains(h, "Accept:")) {
    // Each added line brings its own CR LF in front, so the text never ends in one, provided the
    // extra headers do not.
    h += "\r\nAccept: */*";
  }
  if (!text::Contains(h, "Referer:")) {
    h += "\r\nReferer: ";
    h += address;
  }
  if (!text::Contains(h, "Accept-Language:")) h += "\r\nAccept-Language: zh-cn";
  if (!text::Contains(h, "Content-Type:")) h += "\r\nContent-Type: application/x-www-form-urlencoded";
  if (!cookies.empty()) {
    h += "\r\nCookie: ";
    h += cookies;
  }
  return h;
}

// Cookies given, redirects allowed and a secure address make 0x80880010. The last flag depends on
// `secure`: exactly one of the two is set.
uint32_t RequestFlags(bool cookiesGiven, bool noRedirect, bool secure) {
  uint32_t f = flag::kReload | flag::kNeedFile;
  if (cookiesGiven) f |= flag::kNoCookies;
  if (noRedirect) f |= flag::kNoAutoRedirect;
  f |= secure ? flag::kSecure : flag::kIgnoreRedirectToHttps;
  return f;
}

std::string_view VerbOf(int method) {
  switch (method) {
    case 1:
      return "POST";
    case 2:
      return "HEAD";
    default:
      return "GET";
  }
}

}  // namespace http
