// Web addresses split into host, port and path for the connection.
#include "online/http_address.h"

#include "base/text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view address = fuzz::AsText(data, size);
  std::string host = http::HostOfAddress(address, false);
  std::string hostAndPort = http::HostOfAddress(address, true);
  FUZZ_CHECK(host.find(':') == std::string::npos);
  for (char c : host) FUZZ_CHECK(c < 'A' || c > 'Z');
  FUZZ_CHECK(hostAndPort.compare(0, host.size(), host) == 0);
  // A "/" ends the host unless it stands as the second byte of a GBK
  // character (a lead byte before it makes one, as everywhere in the text).
  for (const std::string& h : {host, hostAndPort}) {
    for (size_t at = 0; at < h.size(); at += text::CharLength(h, at)) FUZZ_CHECK(h[at] != '/');
  }
  std::string path = http::PathOfAddress(address);
  FUZZ_CHECK(!path.empty() && path[0] == '/');
  FUZZ_CHECK(path == "/" || address.find(path) != std::string_view::npos);
  int port = http::PortOfAddress(address);
  if (hostAndPort == host) FUZZ_CHECK(port == (http::IsSecureAddress(address) ? 443 : 80));
  std::string scheme(address.substr(0, 5));
  for (char& c : scheme) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  FUZZ_CHECK(http::IsSecureAddress(address) == (scheme == "https"));
  return 0;
}
