/*
 * Runs a TLS 1.2 client session by hand over a socket that is already connected. Handshake trades
 * tokens with the server until Schannel reports success, then checks the certificate, and only
 * then sets ready_, without which Send and Receive refuse to work. Bytes from the socket collect
 * in incoming_, which the handshake and Receive share, so data that arrives behind the last
 * handshake message is kept for decryption. The socket stays the caller's: nothing here closes it.
 */
#include "online/tls_channel.h"

#include <schannel.h>
#include <wincrypt.h>

#include <vector>

namespace smtp {
namespace {

// ISC_REQ_ALLOCATE_MEMORY makes Schannel allocate each output token, which is why Handshake frees
// them with FreeContextBuffer.
constexpr DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                ISC_REQ_MANUAL_CRED_VALIDATION;

// Passing -1 makes the count include the terminating null, so "mail" gives 5 and the final resize
// cuts it back to 4. A failed conversion gives an empty string.
std::wstring Wide(const std::string& s) {
  int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, w.data(), n);
  w.resize(wcslen(w.c_str()));
  return w;
}

// Lower-case hex SHA-256 of `bytes`; empty when the provider fails.
std::string Sha256Text(const BYTE* bytes, DWORD size) {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return {};
  std::string out;
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
    BYTE digest[32];
    DWORD length = sizeof digest;
    if (CryptHashData(hash, bytes, size, 0) && CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0)) {
      constexpr char kDigits[] = "0123456789abcdef";
      for (DWORD i = 0; i < length; ++i) {
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 15];
      }
    }
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return out;
}

// An empty `a` never matches, so a digest that could not be computed cannot equal a pin. Only
// ASCII letters are folded, which is enough for hex.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Splits the wait for select: 1500 ms becomes 1 s and 500000 µs, and 0 only polls. A connection
// closed by the peer also counts as readable; the recv that follows then reports it.
bool WaitReadable(SOCKET socket, DWORD waitMs) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  timeval tv;
  tv.tv_sec = static_cast<long>(waitMs / 1000);
  tv.tv_usec = static_cast<long>((waitMs % 1000) * 1000);
  return select(0, &set, nullptr, nullptr, &tv) == 1;
}

TlsChannel::~TlsChannel() { Release(); }

// Stores the reason with the status as eight hex digits, such as "sizes 00000000". Always returns
// false, so callers can return its result directly.
bool TlsChannel::Fail(const char* what, long status) {
  char code[16];
  wsprintfA(code, " %08lx", static_cast<unsigned long>(status));
  failure_ = std::string(what) + code;
  return false;
}

// Each handle is freed only if its flag says it was obtained, and clearing the flags makes a
// second call harmless. Handshake relies on this to start over on a used channel.
void TlsChannel::Release() {
  if (haveContext_) DeleteSecurityContext(&context_);
  if (haveCredentials_) FreeCredentialsHandle(&credentials_);
  haveContext_ = haveCredentials_ = ready_ = false;
}

bool TlsChannel::ReadMore(DWORD waitMs) {
  if (!WaitReadable(socket_, waitMs)) return false;
  char buffer[4096];
  int n = recv(socket_, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  incoming_.append(buffer, static_cast<size_t>(n));
  return true;
}

// send may take only part of the data, so the loop advances until nothing is left.
bool TlsChannel::SendRaw(const char* data, size_t size) {
  while (size > 0) {
    int n = send(socket_, data, static_cast<int>(size), 0);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool TlsChannel::Handshake(SOCKET socket, const std::string& serverName, DWORD waitMs,
                           const std::string& pinnedSha256) {
  Release();
  socket_ = socket;
  incoming_.clear();

  SCHANNEL_CRED cred = {};
  cred.dwVersion = SCHANNEL_CRED_VERSION;
  cred.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
  // The chain is checked by VerifyServer, with the server's name.
  cred.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
  TimeStamp expiry;
  char package[] = UNISP_NAME_A;
  if (AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &cred, nullptr, nullptr,
                                &credentials_, &expiry) != SEC_E_OK) {
    return Fail("credentials");
  }
  haveCredentials_ = true;

  std::string target = serverName;
  bool first = true;
  // The whole handshake shares one limit, however the server spaces its records.
  ULONGLONG end = GetTickCount64() + waitMs;
  auto left = [end]() -> DWORD {
    ULONGLONG now = GetTickCount64();
    // Comparing first keeps the unsigned subtraction from wrapping once the limit has passed; 0
    // then lets ReadMore take only what is already there.
    return now >= end ? 0 : static_cast<DWORD>(end - now);
  };
  for (;;) {
    // The descriptors are rebuilt on every turn because ReadMore can move the storage of
    // incoming_, and Schannel overwrites the buffer types.
    SecBuffer inBuffers[2] = {};
    inBuffers[0].BufferType = SECBUFFER_TOKEN;
    inBuffers[0].pvBuffer = incoming_.data();
    inBuffers[0].cbBuffer = static_cast<unsigned long>(incoming_.size());
    inBuffers[1].BufferType = SECBUFFER_EMPTY;
    SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, inBuffers};

    SecBuffer outBuffer = {0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, &outBuffer};
    unsigned long attributes = 0;
    SECURITY_STATUS status =
        InitializeSecurityContextA(&credentials_, first ? nullptr : &context_, target.data(), kContextFlags, 0, 0,
                                   first ? nullptr : &inDesc, 0, first ? &context_ : nullptr, &outDesc,
                                   &attributes, nullptr);
    // Only a first call that succeeded has created a context that Release must delete.
    if (first && (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK)) haveContext_ = true;
    first = false;

    // The record is still cut short and nothing was consumed, so the bytes stay and the next call
    // sees them together with the new ones.
    if (status == SEC_E_INCOMPLETE_MESSAGE) {
      if (!ReadMore(left())) return Fail("handshake read");
      continue;
    }
    // The token goes out before the status is judged, because a failed step can still produce an
    // alert meant for the server.
    if (outBuffer.pvBuffer) {
      bool sent = outBuffer.cbBuffer == 0 || SendRaw(static_cast<const char*>(outBuffer.pvBuffer), outBuffer.cbBuffer);
      FreeContextBuffer(outBuffer.pvBuffer);
      if (!sent) return Fail("handshake send");
    }
    if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) return Fail("handshake", status);

    // SECBUFFER_EXTRA counts the unconsumed bytes at the end of the input. With 3000 bytes held
    // and 200 extra, the first 2800 are erased; without it, all input was used.
    if (inBuffers[1].BufferType == SECBUFFER_EXTRA && inBuffers[1].cbBuffer > 0 &&
        inBuffers[1].cbBuffer <= incoming_.size()) {
      incoming_.erase(0, incoming_.size() - inBuffers[1].cbBuffer);
    } else {
      incoming_.clear();
    }
    if (status == SEC_E_OK) break;
    // Leftover bytes may already hold the next message, so waiting for the socket here could stall
    // until the limit.
    if (incoming_.empty() && !ReadMore(left())) return Fail("handshake read");
  }

  if (QueryContextAttributesA(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) != SEC_E_OK) return Fail("sizes");
  if (!VerifyServer(serverName, pinnedSha256)) return false;
  ready_ = true;
  return true;
}

// With a pin the digest of the encoded certificate decides alone, and a mismatch does not fall
// back to the chain check. Without one, the chain must be valid for server authentication and
// match the name. Both paths free the certificate context.
bool TlsChannel::VerifyServer(const std::string& serverName, const std::string& pinnedSha256) {
  PCCERT_CONTEXT certificate = nullptr;
  if (QueryContextAttributesA(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK || !certificate) {
    return Fail("no certificate");
  }
  if (!pinnedSha256.empty()) {
    bool pinned = EqualIgnoringCase(Sha256Text(certificate->pbCertEncoded, certificate->cbCertEncoded), pinnedSha256);
    CertFreeCertificateContext(certificate);
    return pinned || Fail("certificate differs from the pinned one");
  }
  bool trusted = false;
  char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {serverAuth};
  CERT_CHAIN_PARA chainPara = {};
  chainPara.cbSize = sizeof chainPara;
  chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
  chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
  chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  // The certificate's own store is passed along so that intermediates sent by the server can help
  // build the chain.
  if (CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara, 0, nullptr,
                              &chain)) {
    std::wstring name = Wide(serverName);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = name.data();
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS result = {};
    result.cbSize = sizeof result;
    // The return value only tells whether the check could run; the verdict is in dwError, so both
    // are needed.
    trusted = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &result) && result.dwError == 0;
    if (!trusted) Fail("certificate not trusted", static_cast<long>(result.dwError));
    CertFreeCertificateChain(chain);
  } else {
    Fail("no chain");
  }
  CertFreeCertificateContext(certificate);
  return trusted;
}

bool TlsChannel::Send(std::string_view data) {
  if (!ready_) return false;
  while (!data.empty()) {
    // One record carries at most cbMaximumMessage bytes: with a limit of 16384, 40000 bytes go out
    // as 16384, 16384 and 7232.
    size_t chunk = data.size() < sizes_.cbMaximumMessage ? data.size() : sizes_.cbMaximumMessage;
    std::vector<char> message(sizes_.cbHeader + chunk + sizes_.cbTrailer);
    memcpy(message.data() + sizes_.cbHeader, data.data(), chunk);
    SecBuffer buffers[4] = {};
    buffers[0] = {sizes_.cbHeader, SECBUFFER_STREAM_HEADER, message.data()};
    buffers[1] = {static_cast<unsigned long>(chunk), SECBUFFER_DATA, message.data() + sizes_.cbHeader};
    buffers[2] = {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, message.data() + sizes_.cbHeader + chunk};
    buffers[3] = {0, SECBUFFER_EMPTY, nullptr};
    SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
    if (EncryptMessage(&context_, 0, &desc, 0) != SEC_E_OK) return false;
    // The sizes are read back after encryption, since EncryptMessage may shorten the trailer.
    if (!SendRaw(message.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer)) return false;
    data.remove_prefix(chunk);
  }
  return true;
}

// Returns as soon as one decryption yields data, so a reply may take several calls. `waitMs`
// applies to each socket read, not to the whole call.
bool TlsChannel::Receive(std::string& out, DWORD waitMs) {
  if (!ready_) return false;
  for (;;) {
    if (!incoming_.empty()) {
      SecBuffer buffers[4] = {};
      buffers[0] = {static_cast<unsigned long>(incoming_.size()), SECBUFFER_DATA, incoming_.data()};
      for (int i = 1; i < 4; ++i) buffers[i].BufferType = SECBUFFER_EMPTY;
      SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
      SECURITY_STATUS status = DecryptMessage(&context_, &desc, 0, nullptr);
      if (status == SEC_E_OK) {
        std::string extra;
        size_t got = 0;
        for (const SecBuffer& b : buffers) {
          if (b.BufferType == SECBUFFER_DATA && b.cbBuffer) {
            out.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
            got += b.cbBuffer;
          }
          if (b.BufferType == SECBUFFER_EXTRA && b.cbBuffer) extra.assign(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
        }
        // Decryption works in place and the buffers point into incoming_, so the undecrypted tail
        // is copied out before incoming_ is replaced.
        incoming_ = extra;
        // A record can decrypt to no data at all; the loop then goes on to the next one.
        if (got > 0) return true;
        continue;
      }
      if (status != SEC_E_INCOMPLETE_MESSAGE) return false;
    }
    if (!ReadMore(waitMs)) return false;
  }
}

}  // namespace smtp
