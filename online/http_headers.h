// The request side of the page fetch that needs no network: the agent
// string, the completed header text and the request flags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace http {

inline constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The value of a "User-Agent:" line of the extra headers (case ignored),
// trimmed; the default agent when there is none.
std::string AgentString(std::string_view extraHeaders);

// The extra headers completed with Accept, Referer, Accept-Language and
// Content-Type lines where missing (exact case), then the Cookie line when
// `cookies` is not empty.
std::string CompleteHeaders(std::string_view extraHeaders, std::string_view address, std::string_view cookies);

// WinInet request flags, spelled out so they can be tested without the SDK.
namespace flag {
inline constexpr uint32_t kReload = 0x80000000u;
inline constexpr uint32_t kNeedFile = 0x10u;
inline constexpr uint32_t kNoCookies = 0x80000u;
inline constexpr uint32_t kNoAutoRedirect = 0x200000u;
inline constexpr uint32_t kSecure = 0x800000u;
inline constexpr uint32_t kIgnoreRedirectToHttps = 0x4000u;
}  // namespace flag

uint32_t RequestFlags(bool cookiesGiven, bool noRedirect, bool secure);

// 0 GET, 1 POST, 2 HEAD; anything else counts as GET.
std::string_view VerbOf(int method);

}  // namespace http
