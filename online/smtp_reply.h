// Reading SMTP replies: multi-line replies and the EHLO capabilities.
#pragma once

#include <string>
#include <string_view>

namespace smtp {

struct Reply {
  int code = 0;      // 0 while incomplete or malformed
  std::string text;  // every line of the reply, CR LF after each
};

// Looks for one complete reply at the start of `buffer` ("250-..." lines
// ending with a "250 ..." line). Returns the bytes it used, 0 when the reply
// is not complete yet; a malformed line gives a reply with code 0.
size_t ParseReply(std::string_view buffer, Reply& reply);

struct Capabilities {
  bool startTls = false;
  bool authLogin = false;
  bool authPlain = false;
};

// From the lines of an EHLO reply ("250-AUTH LOGIN PLAIN", "250-STARTTLS",
// also the old "AUTH=LOGIN" form).
Capabilities ParseCapabilities(std::string_view ehloReply);

}  // namespace smtp
