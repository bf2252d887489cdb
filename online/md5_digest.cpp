/*
 * Hashes bytes with CryptoAPI's MD5 and spells the digest as the 32 hex digits that CheckOf
 * requires.
 */
#include "online/md5_digest.h"

#include <windows.h>
#include <wincrypt.h>

namespace mail {

std::string Md5DigestText(std::string_view bytes) {
  HCRYPTPROV provider = 0;
  // CRYPT_VERIFYCONTEXT asks for no stored key container, which a plain hash doesn't need.
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return {};
  std::string out;
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
    BYTE digest[16] = {};
    DWORD size = sizeof digest;
    if (CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) && size == sizeof digest) {
      constexpr char kDigits[] = "0123456789abcdef";
      // High half first: 0x3F becomes "3f". After a failed step `out` stays empty and the handles
      // are still released.
      for (BYTE b : digest) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
      }
    }
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return out;
}

}  // namespace mail
