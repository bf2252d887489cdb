/*
 * Produces the deployment settings in two layers: Load fills a Settings with the build's
 * constants, then lets the override file replace single values through the Read overloads. Nothing
 * is cached, so an edit to the file counts from the next Load. The only shared state is the
 * override path, guarded by g_lock.
 */
#include "online/deploy_settings.h"

#include <windows.h>

#include <cstdlib>
#include <mutex>

#include "base/file_system.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "online/deploy_defaults.h"

namespace deploy {
namespace {

// A key missing from the file keeps the build's value; a key present but
// empty empties it.
void Read(const std::string& file, const char* section, const char* key, std::string& value) {
  // Passed as the default, this marker comes back when the key is missing. An empty default could
  // not tell a missing key from one with an empty value.
  constexpr char kMissing[] = "\x01missing\x01";
  std::string read = settings::Read(file, section, key, kMissing);
  if (read != kMissing) value = read;
}

// Unlike the string form, an empty value keeps the number already set. Base 0 lets the prefix
// choose the notation: "25" is 25, "0x1F" is 31 and "010" is octal 8. Text that does not start
// with a number gives 0.
void Read(const std::string& file, const char* section, const char* key, int& value) {
  std::string s;
  Read(file, section, key, s);
  if (!s.empty()) value = static_cast<int>(std::strtol(s.c_str(), nullptr, 0));
}

// Only these three exact spellings mean true; other non-empty text, "TRUE" and "on" included,
// means false. Missing or empty keeps the value.
void Read(const std::string& file, const char* section, const char* key, bool& value) {
  std::string s;
  Read(file, section, key, s);
  if (!s.empty()) value = s == "1" || s == "true" || s == "yes";
}

}  // namespace

namespace {
std::mutex g_lock;
std::string g_override;  // empty: beside the executable
}  // namespace

std::string OverrideFile() {
  {
    // Held just long enough to copy the path out; the default path needs no lock.
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_override.empty()) return g_override;
  }
  return paths::ExecutableFolder() + "\\deploy.ini";
}

// Takes effect at the next Load; settings already returned do not change.
void UseOverrideFile(std::string path) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_override = std::move(path);
}

Settings Load() {
  Settings s;
  // Every field gets its build value first, because Read leaves its target alone when the key is
  // missing. With a build port of 25, a file holding only port=587 under [mail] changes the port
  // and nothing else.
  s.noticeAddress = MUMIAN_DEPLOY_NOTICE_ADDRESS;
  s.mailServer = MUMIAN_DEPLOY_MAIL_SERVER;
  s.mailPort = MUMIAN_DEPLOY_MAIL_PORT;
  s.mailAccount = MUMIAN_DEPLOY_MAIL_ACCOUNT;
  s.mailStoredPassword = MUMIAN_DEPLOY_MAIL_STORED_PASSWORD;
  s.mailPasswordKey = MUMIAN_DEPLOY_MAIL_PASSWORD_KEY;
  s.mailDigestPlace = MUMIAN_DEPLOY_MAIL_DIGEST_PLACE;
  s.mailMask = MUMIAN_DEPLOY_MAIL_MASK;
  s.mailSender = MUMIAN_DEPLOY_MAIL_SENDER;
  s.mailRecipient = MUMIAN_DEPLOY_MAIL_RECIPIENT;
  s.mailAllowPlaintextLogin = MUMIAN_DEPLOY_MAIL_ALLOW_PLAINTEXT_LOGIN != 0;
  s.mailCertificateSha256 = MUMIAN_DEPLOY_MAIL_CERTIFICATE_SHA256;
  s.group1Link = MUMIAN_DEPLOY_GROUP1_LINK;
  s.group2Link = MUMIAN_DEPLOY_GROUP2_LINK;
  s.websiteLabel = MUMIAN_DEPLOY_WEBSITE_LABEL;

  std::string file = OverrideFile();
  // Without an override file the build's values stand as they are.
  if (files::Attributes(file) == INVALID_FILE_ATTRIBUTES) return s;
  Read(file, "notice", "address", s.noticeAddress);
  Read(file, "mail", "server", s.mailServer);
  Read(file, "mail", "port", s.mailPort);
  Read(file, "mail", "account", s.mailAccount);
  Read(file, "mail", "stored_password", s.mailStoredPassword);
  Read(file, "mail", "password_key", s.mailPasswordKey);
  Read(file, "mail", "digest_place", s.mailDigestPlace);
  Read(file, "mail", "mask", s.mailMask);
  Read(file, "mail", "sender", s.mailSender);
  Read(file, "mail", "recipient", s.mailRecipient);
  Read(file, "mail", "allow_plaintext_login", s.mailAllowPlaintextLogin);
  Read(file, "mail", "certificate_sha256", s.mailCertificateSha256);
  Read(file, "links", "group1", s.group1Link);
  Read(file, "links", "group2", s.group2Link);
  Read(file, "links", "website", s.websiteLabel);
  return s;
}

}  // namespace deploy
