/*
 * Makes and reads back stored mail passwords. Both directions get the same nine-character check
 * from the key digest through CheckOf; the password bytes are only XORed with the mask, so the
 * digest decides whether a value is accepted, not how it decodes. Without a usable digest and
 * place, both return an empty string.
 */
#include "online/mail_password.h"

namespace mail {
namespace {

constexpr std::string_view kDigits = "0123456789ABCDEF";

int ValueOf(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  size_t at = kDigits.find(c);
  return at == std::string_view::npos ? 0 : static_cast<int>(at);
}

std::string CheckOf(std::string_view keyDigest, const PasswordCipher& cipher) {
  // 23 is the last place that still leaves nine digits: 23 + 9 = 32.
  if (keyDigest.size() != 32 || cipher.digestPlace < 0 || cipher.digestPlace > 23) return {};
  std::string check(keyDigest.substr(static_cast<size_t>(cipher.digestPlace), 9));
  for (char& c : check) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return check;
}

}  // namespace

std::string HexDecode(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(ValueOf(hex[i]) * 16 + ValueOf(hex[i + 1]));
  }
  return out;
}

std::string DecipherPassword(std::string_view stored, std::string_view keyDigest, const PasswordCipher& cipher) {
  std::string check = CheckOf(keyDigest, cipher);
  // The check is compared in upper case, byte for byte, although the hex digits before it may have
  // either case.
  if (check.empty() || stored.size() < 9 || stored.substr(stored.size() - 9) != check) return {};
  std::string password = HexDecode(stored.substr(0, stored.size() - 9));
  for (char& c : password) c = static_cast<char>(c ^ cipher.mask);
  return password;
}

std::string EncipherPassword(std::string_view password, std::string_view keyDigest, const PasswordCipher& cipher) {
  std::string check = CheckOf(keyDigest, cipher);
  if (check.empty()) return {};
  std::string out;
  for (char c : password) {
    auto b = static_cast<unsigned char>(c ^ cipher.mask);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out + check;
}

}  // namespace mail
