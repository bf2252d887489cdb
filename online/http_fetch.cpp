#include "online/http_fetch.h"

#include <wininet.h>

#include <vector>

#include "base/win_handles.h"
#include "online/http_address.h"
#include "online/http_cookies.h"
#include "online/http_headers.h"

namespace http {
namespace {

struct InternetHandleTraits {
  static HINTERNET Invalid() { return nullptr; }
  static bool Close(HINTERNET h) { return InternetCloseHandle(h) != FALSE; }
};
// A session, connection or request handle, closed when it goes out of scope.
using InternetHandle = win::Unique<HINTERNET, InternetHandleTraits>;

void SetTimeouts(HINTERNET h, DWORD ms) {
  if (ms == 0) return;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    InternetSetOptionA(h, option, &ms, sizeof ms);
  }
}

}  // namespace

FetchResult PageFetch(FetchRequest& request) {
  FetchResult result;
  const std::string& address = request.address;
  std::string_view verb = VerbOf(request.method);
  bool secure = IsSecureAddress(address);
  std::string agent = AgentString(request.extraHeaders);

  std::string proxy;
  DWORD access = INTERNET_OPEN_TYPE_DIRECT;
  if (!request.proxy.empty()) {
    access = INTERNET_OPEN_TYPE_PROXY;
    proxy = secure ? request.proxy : "http=" + request.proxy;
  }
  InternetHandle session(InternetOpenA(agent.c_str(), access, proxy.empty() ? nullptr : proxy.c_str(), "", 0));
  if (!session.get()) return result;

  std::string host = HostOfAddress(address, false);
  int port = PortOfAddress(address);
  InternetHandle connection(InternetConnectA(session.get(), host.c_str(), static_cast<INTERNET_PORT>(port), "", "",
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection.get()) return result;
  SetTimeouts(connection.get(), request.timeoutMs);

  DWORD flags = RequestFlags(request.cookies.has_value(), request.noRedirect, secure);
  std::string path = PathOfAddress(address);
  std::string verbText(verb);
  InternetHandle req(HttpOpenRequestA(connection.get(), verbText.c_str(), path.c_str(), "HTTP/1.1", "", nullptr,
                                      flags, 0));
  if (!req.get()) return result;
  SetTimeouts(req.get(), request.timeoutMs);

  std::string headers = CompleteHeaders(request.extraHeaders, address, request.cookies.value_or(std::string()));
  const std::string* body = nullptr;
  if (request.method == 1 || request.method == 2) {
    body = request.bodyBytes.empty() ? &request.bodyText : &request.bodyBytes;
  }
  HttpSendRequestA(req.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                   body ? const_cast<char*>(body->data()) : nullptr, body ? static_cast<DWORD>(body->size()) : 0);

  for (;;) {
    char chunk[1024];
    DWORD read = 0;
    if (!InternetReadFile(req.get(), chunk, sizeof chunk, &read) || read == 0) break;
    result.body.append(chunk, read);
  }

  std::vector<char> raw(5000, '\0');
  DWORD length = static_cast<DWORD>(raw.size());
  std::string headerText;
  if (HttpQueryInfoA(req.get(), HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &length, nullptr)) {
    headerText.assign(raw.data(), strnlen(raw.data(), raw.size()));
  }
  headerText = NormalizeSetCookie(headerText);

  req.Reset();
  connection.Reset();
  session.Reset();

  result.responseHeaders = headerText;
  result.newCookies = NewCookies(headerText);
  if (request.cookies) {
    std::string fresh = result.newCookies;
    MergeCookies(*request.cookies, fresh);
    result.newCookies = fresh;
  }
  return result;
}

std::string PageTextFetch(std::string_view address, DWORD timeoutMs) {
  FetchRequest request;
  request.address = std::string(address);
  request.timeoutMs = timeoutMs;
  std::string body = PageFetch(request).body;
  size_t zero = body.find('\0');
  if (zero != std::string::npos) body.resize(zero);
  return body;
}

std::string DecodePageText(std::string_view utf8) {
  if (utf8.empty()) return {};
  int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (wide <= 0) return {};
  std::vector<wchar_t> units(static_cast<size_t>(wide));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), units.data(), wide);
  int size = WideCharToMultiByte(936, 0, units.data(), wide, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(936, 0, units.data(), wide, out.data(), size, nullptr, nullptr);
  size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return out;
}

}  // namespace http
