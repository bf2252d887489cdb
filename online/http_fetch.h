// The program's HTTP client: one synchronous request over WinInet. Every
// handle lives inside one call (with a deadline: inside the request's own
// thread). Nothing here shows a message; a failure gives an empty result.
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
  // 0 keeps the library's defaults. Each bounds one wait, not the request.
  DWORD timeoutMs = 0;
  // The whole request's limit: when it passes, the call returns with
  // `deadlinePassed` set and nothing else, whatever the server does. 0: none.
  DWORD deadlineMs = 0;
  // Reading stops once the body would grow past this (`tooLarge` is set);
  // 0: no limit.
  size_t maxBodyBytes = 0;
};

struct FetchResult {
  std::string body;  // bytes; empty when the request could not be made
  std::string newCookies;
  std::string responseHeaders;
  int status = 0;        // the HTTP status code; 0 when no answer was read
  bool whole = false;    // the body was read to its end
  bool tooLarge = false;
  bool deadlinePassed = false;
};

// Page fetch. `request.cookies`, when given, receives the merged cookies
// (untouched when the session, connection or request cannot be opened, or
// when the deadline passes).
//
// With a deadline the request runs on a thread of its own and the caller
// waits for it at most until the deadline. A WinInet time-out bounds one
// receive only, so a server that trickles its answer can hold a blocking
// request for as long as it trickles, and under Wine closing the handles
// from another thread does not end a blocking call; the request's thread is
// then left to finish by itself (it stops reading at its next chunk and owns
// everything it uses).
FetchResult PageFetch(FetchRequest& request);

// GET of `address` with every option at its default; the body up to its
// first zero byte. `timeoutMs` as in FetchRequest.
std::string PageTextFetch(std::string_view address, DWORD timeoutMs = 0);

// UTF-8 bytes to code page 936 text, up to the first zero byte; characters
// that GBK lacks become its default character.
std::string DecodePageText(std::string_view utf8);

}  // namespace http
