// Splitting a web address into host, port and path, the way the page fetch
// connects. The scheme may be missing, in which case "http://" is assumed.
#pragma once

#include <string>
#include <string_view>

namespace http {

// True when the first five characters, lower-cased, are "https".
bool IsSecureAddress(std::string_view address);

// The lower-cased host; with `keepPort` a ":port" after it stays.
std::string HostOfAddress(std::string_view address, bool keepPort);

// The explicit port, or 443 for an https address, else 80.
int PortOfAddress(std::string_view address);

// Everything from the first "/" after the host, query included; "/" when
// the address has nothing after the host.
std::string PathOfAddress(std::string_view address);

}  // namespace http
