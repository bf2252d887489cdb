/*
 * Parses server replies without any I/O. ParseReply takes one whole reply off the front of the
 * received bytes, and the text it builds for an EHLO is what ParseCapabilities reads.
 */
#include "online/smtp_reply.h"

namespace smtp {
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

size_t ParseReply(std::string_view buffer, Reply& reply) {
  size_t at = 0;
  reply = Reply{};
  for (;;) {
    size_t end = buffer.find('\n', at);
    // An incomplete reply consumes nothing; the caller adds bytes and parsing restarts from the
    // first line.
    if (end == std::string_view::npos) return 0;
    std::string_view line = buffer.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    if (line.size() < 3 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2]) ||
        (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
      // Code 0 with a non-zero length marks a malformed line, as distinct from an incomplete
      // reply.
      reply.code = 0;
      reply.text.assign(line);
      return at;
    }
    reply.text.append(line);
    reply.text += "\r\n";
    // A hyphen after the code announces more lines: "250-STARTTLS\r\n250 HELP\r\n" ends at its
    // second line and returns 24.
    if (line.size() == 3 || line[3] == ' ') {
      reply.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
      return at;
    }
  }
}

Capabilities ParseCapabilities(std::string_view ehloReply) {
  Capabilities caps;
  size_t at = 0;
  while (at < ehloReply.size()) {
    size_t end = ehloReply.find('\n', at);
    if (end == std::string_view::npos) end = ehloReply.size();
    std::string line = Upper(ehloReply.substr(at, end - at));
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 4) continue;
    // Skips the code and its separator.
    std::string word = line.substr(4);
    if (word == "STARTTLS") caps.startTls = true;
    if (word.rfind("AUTH", 0) == 0 && word.size() > 4 && (word[4] == ' ' || word[4] == '=')) {
      // Spaces around the list let whole names match, first and last included, so "XLOGIN" isn't
      // taken for LOGIN.
      std::string methods(" ");
      methods.append(word, 5, std::string::npos);
      methods += ' ';
      if (methods.find(" LOGIN ") != std::string::npos) caps.authLogin = true;
      if (methods.find(" PLAIN ") != std::string::npos) caps.authPlain = true;
    }
  }
  return caps;
}

}  // namespace smtp
