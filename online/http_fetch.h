// The program's HTTP client: one synchronous request over WinInet. Every
// handle lives inside one call. Nothing here shows a message; a failure
// gives an empty result.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace http {

struct FetchRequest {
  std::string address;               // the scheme may be missing: "http://" is assumed
  int method = 0;                    // 0 GET, 1 POST, 2 HEAD; others count as 0
  std::string bodyText;              // POST/HEAD body when bodyBytes is empty
  std::optional<std::string> cookies;  // given: sent, and replaced by the merged cookies
  std::string extraHeaders;          // lines joined by CR LF, none at the end
  bool noRedirect = false;
  std::string bodyBytes;             // POST/HEAD body; wins over bodyText
  std::string proxy;                 // empty: direct connection
  // Not one of the classic parameters: connect, send and receive time-outs
  // set on the connection and request handles (where Wine honours them).
  // 0 keeps the library's defaults.
  DWORD timeoutMs = 0;
};

struct FetchResult {
  std::string body;  // bytes; empty when the request could not be made
  std::string newCookies;
  std::string responseHeaders;
};

// Page fetch. `request.cookies`, when given, receives the merged cookies
// (untouched when the session, connection or request cannot be opened).
FetchResult PageFetch(FetchRequest& request);

// GET of `address` with every option at its default; the body up to its
// first zero byte. `timeoutMs` as in FetchRequest.
std::string PageTextFetch(std::string_view address, DWORD timeoutMs = 0);

// UTF-8 bytes to code page 936 text, up to the first zero byte; characters
// that GBK lacks become its default character.
std::string DecodePageText(std::string_view utf8);

}  // namespace http
