/*
 * Checks hex decoding, and that a mail password enciphered with a digest and a cipher comes back
 * when both are the same again. Another digest or cipher, a shortened value or an empty input must
 * give an empty string.
 */
#include "online/mail_password.h"

#include <gtest/gtest.h>

namespace {

// MD5("key") = 3c6e0b8a9c15224a8228b9a98ca1531d
constexpr const char* kDigest = "3c6e0b8a9c15224a8228b9a98ca1531d";

TEST(HexDecode, PairsAnyCase) {
  EXPECT_EQ(mail::HexDecode("41ff0a"), std::string("A\xff\n"));
  EXPECT_EQ(mail::HexDecode("4A4b"), "JK");
  // An odd last digit is dropped: 41 gives A and the lone 4 adds nothing.
  EXPECT_EQ(mail::HexDecode("414"), "A");
  EXPECT_EQ(mail::HexDecode(""), "");
}

TEST(Password, RoundTripWithCheck) {
  mail::PasswordCipher cipher{5, 0x5A};
  std::string stored = mail::EncipherPassword("s3cret!", kDigest, cipher);
  // The stored value ends with nine digest characters in upper case: indexes 5 to 13 of kDigest,
  // b8a9c1522, appear as B8A9C1522.
  EXPECT_EQ(stored.substr(stored.size() - 9), "B8A9C1522");
  EXPECT_EQ(mail::DecipherPassword(stored, kDigest, cipher), "s3cret!");
}

TEST(Password, WrongKeyOrDamagedValueGivesEmpty) {
  mail::PasswordCipher cipher{5, 0x5A};
  std::string stored = mail::EncipherPassword("s3cret!", kDigest, cipher);
  EXPECT_EQ(mail::DecipherPassword(stored, "0123456789abcdef0123456789abcdef", cipher), "");
  EXPECT_EQ(mail::DecipherPassword(stored.substr(0, stored.size() - 1), kDigest, cipher), "");
  EXPECT_EQ(mail::DecipherPassword("", kDigest, cipher), "");
  EXPECT_EQ(mail::DecipherPassword(stored, "", cipher), "");
  EXPECT_EQ(mail::DecipherPassword(stored, kDigest, mail::PasswordCipher{24, 0x5A}), "");
}

}  // namespace
