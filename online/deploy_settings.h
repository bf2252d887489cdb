// Values a deployment supplies: the Notice page address, the feedback mail
// settings, the group links and the web-site label. Their defaults come from
// the build (CMake cache variables); "deploy.ini" beside the executable can
// override each one.
#pragma once

#include <string>

namespace deploy {

struct Settings {
  std::string noticeAddress;

  std::string mailServer;
  int mailPort = 25;
  std::string mailAccount;
  std::string mailStoredPassword;
  std::string mailPasswordKey;
  int mailDigestPlace = 0;
  int mailMask = 0;
  std::string mailSender;
  std::string mailRecipient;
  // Off unless the deployment says so: without it the password is only sent
  // over a connection upgraded with STARTTLS.
  bool mailAllowPlaintextLogin = false;
  // SHA-256 (hex) of the mail server's certificate, for a server whose
  // certificate no trusted root signs; empty: the system's roots decide.
  std::string mailCertificateSha256;

  std::string group1Link;
  std::string group2Link;
  std::string websiteLabel;
};

// "deploy.ini" in the program folder (the folder of the executable).
std::string OverrideFile();

// Reads the override from `path` instead (empty: the one above again). For
// the tests, whose programs run side by side from one folder and would
// otherwise read each other's file.
void UseOverrideFile(std::string path);

// The build's values with those of the override file laid over them. Read
// afresh on every call; the file is small.
Settings Load();

}  // namespace deploy
