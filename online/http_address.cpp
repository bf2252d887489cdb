#include "online/http_address.h"

#include <cstdlib>

#include "base/text.h"

namespace http {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

}  // namespace

bool IsSecureAddress(std::string_view address) { return Lower(address.substr(0, 5)) == "https"; }

std::string HostOfAddress(std::string_view address, bool keepPort) {
  std::string a = Lower(address);
  if (!text::EndsWith(a, "/")) a += "/";
  // The scheme is looked for at the start only: an "http://" inside the
  // query of a scheme-less address must not be taken for the host's mark.
  std::string_view mark = "https://";
  if (!text::StartsWith(a, mark)) {
    mark = "http://";
    if (!text::StartsWith(a, mark)) a.insert(0, mark);
  }
  int from = static_cast<int>(mark.size()) + 1;
  int slash = text::Find(a, "/", from);
  std::string host = slash == -1 ? std::string() : a.substr(from - 1, slash - from);
  if (!keepPort) {
    size_t colon = host.find(':');
    if (colon != std::string::npos) host.resize(colon);
  }
  return host;
}

int PortOfAddress(std::string_view address) {
  std::string host = HostOfAddress(address, true);
  size_t colon = host.rfind(':');
  if (colon != std::string::npos) return std::atoi(host.c_str() + colon + 1);
  return IsSecureAddress(address) ? 443 : 80;
}

std::string PathOfAddress(std::string_view address) {
  std::string host = HostOfAddress(address, false);
  // Look for the host after the scheme, so that a host such as "h" or "tp"
  // is not found inside "http" itself.
  int start = 1;
  int scheme = text::Find(address, "://");
  if (scheme != -1 && scheme <= 6) start = scheme + 3;
  int at = host.empty() ? -1 : text::Find(address, host, start, true);
  if (at == -1) return "/";
  int slash = text::Find(address, "/", at);
  if (slash == -1) return "/";
  return std::string(address.substr(slash - 1));
}

}  // namespace http
