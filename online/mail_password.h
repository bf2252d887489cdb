// Deciphering the stored mail password. The stored value is hex digits of
// the masked password followed by a nine-character check taken from the MD5
// digest of the key.
#pragma once

#include <string>
#include <string_view>

namespace mail {

// Two characters at a time, case ignored, each a digit of
// "0123456789ABCDEF"; a character outside it counts as 0 and an odd last
// character is dropped.
std::string HexDecode(std::string_view hex);

struct PasswordCipher {
  int digestPlace = 0;  // first of the nine digest digits, 0 to 23
  unsigned char mask = 0;
};

// `keyDigest`: the 32 lower-case hex digits of the key's MD5 digest. Empty
// when the digest is empty, the place is out of range or the check differs.
std::string DecipherPassword(std::string_view stored, std::string_view keyDigest, const PasswordCipher& cipher);

// The inverse, for making a stored value.
std::string EncipherPassword(std::string_view password, std::string_view keyDigest, const PasswordCipher& cipher);

}  // namespace mail
