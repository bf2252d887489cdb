/*
 * Runs one HTTP request over WinInet and collects body, status, headers and cookies. PageFetch
 * calls Fetch directly when there is no deadline; otherwise it runs Fetch on a new thread, on a
 * copy of the request held in a DetachedFetch that both threads share. Fetch opens session,
 * connection and request in that order, sends, reads in chunks, and queries status and headers
 * before closing the handles. A caller that gives up sets `abandoned`, which the reading loop
 * checks between chunks.
 */
#include "online/http_fetch.h"

#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "base/win_handles.h"
#include "online/http_address.h"
#include "online/http_cookies.h"
#include "online/http_headers.h"

namespace http {
namespace {

// WinInet handles fail as null and need InternetCloseHandle, not CloseHandle.
struct InternetHandleTraits {
  static HINTERNET Invalid() { return nullptr; }
  static bool Close(HINTERNET h) { return InternetCloseHandle(h) != FALSE; }
};
// A session, connection or request handle, closed when it goes out of scope.
using InternetHandle = win::Unique<HINTERNET, InternetHandleTraits>;

// The limit of one request: none, or an end in time. The caller that waits
// for a request's thread sets `abandoned` when it stops waiting.
class Deadline {
 public:
  Deadline() = default;
  // The clock starts at construction, so for a detached request the time spent starting the thread
  // counts too.
  explicit Deadline(DWORD ms) : end_(GetTickCount64() + ms), limited_(true) {}
  bool Limited() const { return limited_; }
  // Milliseconds left; INFINITE without a limit.
  DWORD Remaining() const {
    if (!limited_) return INFINITE;
    ULONGLONG now = GetTickCount64();
    // Compared before subtracting, because the unsigned difference would wrap once the end has
    // passed.
    return now >= end_ ? 0 : static_cast<DWORD>(end_ - now);
  }
  bool Passed() const { return limited_ && (abandoned.load() || Remaining() == 0); }

  // Atomic because the waiting caller writes it while the request's thread reads it.
  std::atomic<bool> abandoned{false};

 private:
  ULONGLONG end_ = 0;
  bool limited_ = false;
};

// The time-out of one wait: the request's own, cut to what is left of its
// deadline (at least 1 ms: 0 would mean the library's default). 0 when
// neither is set.
DWORD WaitLimit(DWORD timeoutMs, const Deadline& deadline) {
  if (!deadline.Limited()) return timeoutMs;
  DWORD left = std::max<DWORD>(deadline.Remaining(), 1);
  // With 1200 ms left, a time-out of 5000 becomes 1200 and a time-out of 0 also becomes 1200; a
  // time-out of 300 stays 300.
  return timeoutMs == 0 ? left : std::min(timeoutMs, left);
}

void SetTimeouts(HINTERNET h, DWORD ms) {
  if (ms == 0) return;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    InternetSetOptionA(h, option, &ms, sizeof ms);
  }
}

// A failed open returns the result still empty, and the handles opened so far close themselves.
// Later failures do not return early: whatever was read is kept and the flags tell how the reading
// ended.
FetchResult Fetch(FetchRequest& request, const Deadline& deadline) {
  FetchResult result;
  const std::string& address = request.address;
  std::string_view verb = VerbOf(request.method);
  bool secure = IsSecureAddress(address);
  std::string agent = AgentString(request.extraHeaders);

  std::string proxy;
  DWORD access = INTERNET_OPEN_TYPE_DIRECT;
  if (!request.proxy.empty()) {
    access = INTERNET_OPEN_TYPE_PROXY;
    // The "http=" prefix makes WinInet use the proxy for that scheme only; a bare name serves
    // every scheme.
    proxy = secure ? request.proxy : "http=" + request.proxy;
  }
  InternetHandle session(InternetOpenA(agent.c_str(), access, proxy.empty() ? nullptr : proxy.c_str(), "", 0));
  if (!session.get()) return result;

  std::string host = HostOfAddress(address, false);
  int port = PortOfAddress(address);
  InternetHandle connection(InternetConnectA(session.get(), host.c_str(), static_cast<INTERNET_PORT>(port), "", "",
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection.get()) return result;
  SetTimeouts(connection.get(), WaitLimit(request.timeoutMs, deadline));

  // What counts is whether cookies were given, not whether they hold text: an empty string still
  // turns off WinInet's own cookie handling and receives the merged cookies.
  DWORD flags = RequestFlags(request.cookies.has_value(), request.noRedirect, secure);
  std::string path = PathOfAddress(address);
  std::string verbText(verb);
  InternetHandle req(HttpOpenRequestA(connection.get(), verbText.c_str(), path.c_str(), "HTTP/1.1", "", nullptr,
                                      flags, 0));
  if (!req.get()) return result;
  // Computed again, since opening the connection may have used up part of the deadline.
  SetTimeouts(req.get(), WaitLimit(request.timeoutMs, deadline));

  std::string headers = CompleteHeaders(request.extraHeaders, address, request.cookies.value_or(std::string()));
  const std::string* body = nullptr;
  if (request.method == 1 || request.method == 2) {
    body = request.bodyBytes.empty() ? &request.bodyText : &request.bodyBytes;
  }
  // A failed send does not end the function; it is remembered so that `whole` cannot become true.
  bool sent = HttpSendRequestA(req.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                               body ? const_cast<char*>(body->data()) : nullptr,
                               body ? static_cast<DWORD>(body->size()) : 0) != FALSE;

  for (;;) {
    // Checked before each read. A read already blocking is not interrupted, only bounded by its
    // receive time-out.
    if (deadline.Passed()) {
      result.deadlinePassed = true;
      break;
    }
    if (deadline.Limited()) {
      // The receive time-out of the open connection, cut to the time left.
      DWORD wait = WaitLimit(request.timeoutMs, deadline);
      InternetSetOptionA(req.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &wait, sizeof wait);
    }
    char chunk[1024];
    DWORD read = 0;
    if (!InternetReadFile(req.get(), chunk, sizeof chunk, &read)) break;
    // A successful read of zero bytes is WinInet's mark for the end of the body.
    if (read == 0) {
      result.whole = sent;
      break;
    }
    // Tested before appending, so the body never exceeds the limit. With a limit of 2000, a second
    // chunk of 1024 is dropped whole and the body stays at 1024 bytes.
    if (request.maxBodyBytes != 0 && result.body.size() + read > request.maxBodyBytes) {
      result.tooLarge = true;
      break;
    }
    result.body.append(chunk, read);
  }

  DWORD status = 0;
  DWORD statusSize = sizeof status;
  if (HttpQueryInfoA(req.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize, nullptr)) {
    result.status = static_cast<int>(status);
  }

  std::vector<char> raw(5000, '\0');
  DWORD length = static_cast<DWORD>(raw.size());
  std::string headerText;
  // If the query fails, headerText stays empty and no new cookies result.
  if (HttpQueryInfoA(req.get(), HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &length, nullptr)) {
    headerText.assign(raw.data(), strnlen(raw.data(), raw.size()));
  }
  headerText = NormalizeSetCookie(headerText);

  // Status and headers had to be read before this point. The handles close from the innermost
  // outwards.
  req.Reset();
  connection.Reset();
  session.Reset();

  result.responseHeaders = headerText;
  result.newCookies = NewCookies(headerText);
  if (request.cookies) {
    std::string fresh = result.newCookies;
    MergeCookies(*request.cookies, fresh);
    // MergeCookies strips the spaces of its second argument, so with cookies given "a=1; b=2" is
    // reported as "a=1;b=2"; without them the spaces stay.
    result.newCookies = fresh;
  }
  return result;
}

// A request with a deadline, run on a thread of its own. Shared by that
// thread and the caller; whoever lets go last frees it.
struct DetachedFetch {
  // The request is copied, so the thread never touches the caller's object, which may be gone
  // before the thread ends.
  DetachedFetch(const FetchRequest& r, DWORD deadlineMs) : request(r), deadline(deadlineMs) {}
  FetchRequest request;
  FetchResult result;
  Deadline deadline;
};

DWORD WINAPI DetachedFetchMain(void* parameter) {
  // CreateThread passes a single raw pointer, so the shared pointer travels in a heap object. The
  // unique_ptr frees that object, and the move takes over its reference to the job.
  std::unique_ptr<std::shared_ptr<DetachedFetch>> handoff(static_cast<std::shared_ptr<DetachedFetch>*>(parameter));
  std::shared_ptr<DetachedFetch> job = std::move(*handoff);
  job->result = Fetch(job->request, job->deadline);
  return 0;
}

}  // namespace

FetchResult PageFetch(FetchRequest& request) {
  if (request.deadlineMs == 0) return Fetch(request, Deadline());
  auto job = std::make_shared<DetachedFetch>(request, request.deadlineMs);
  auto* handoff = new std::shared_ptr<DetachedFetch>(job);
  win::UniqueKernelObject thread(CreateThread(nullptr, 0, DetachedFetchMain, handoff, 0, nullptr));
  if (!thread.get()) {
    // No thread started, so nobody else will free the handoff.
    delete handoff;
    return {};
  }
  if (WaitForSingleObject(thread.get(), request.deadlineMs) != WAIT_OBJECT_0) {
    // The thread keeps `job` alive and stops at its next chunk.
    job->deadline.abandoned = true;
    // A fresh result is returned because the thread may still be writing to job->result.
    FetchResult late;
    late.deadlinePassed = true;
    return late;
  }
  // The thread has ended here, so the job can be read without a lock. The merged cookies went into
  // the copy and must be brought back.
  if (request.cookies) request.cookies = job->request.cookies;
  return std::move(job->result);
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

// Goes through UTF-16, as Windows has no direct conversion between two code pages. Each step calls
// once for the size and once to fill. A common Chinese character goes from three bytes to one unit
// to two bytes. Empty input or a failed size query gives an empty string.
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
