// Cookies of the page fetch: those a response sets, and the caller's cookies
// merged with them. Items are "name=value", joined by "; ".
#pragma once

#include <string>
#include <string_view>

namespace http {

// Rewrites every "Set-Cookie" of a raw header block, in whatever letter
// case, as "Set-Cookie".
std::string NormalizeSetCookie(std::string_view headers);

// The "name=value" of every Set-Cookie line, in order, attributes dropped,
// joined by "; ". Expects headers already normalised.
std::string NewCookies(std::string_view headers);

// Merges `cookies` with `newCookies`: the new items first, then the caller's
// items whose names are not taken yet; items whose value is "deleted" go,
// repeated items are kept once. Both arguments lose their spaces; the result
// is also stored in `cookies`.
std::string MergeCookies(std::string& cookies, std::string& newCookies);

}  // namespace http
