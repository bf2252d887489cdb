// MD5 digests through CryptoAPI.
#pragma once

#include <string>
#include <string_view>

namespace mail {

// 32 lower-case hex digits; empty when the provider or the hash fails.
std::string Md5DigestText(std::string_view bytes);

}  // namespace mail
