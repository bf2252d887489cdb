/*
 * Builds a plain-text mail and prepares it for an SMTP DATA transfer. BuildMessage writes the
 * headers, encodes the subject when needed and appends the body as base64 lines; DataBlock then
 * takes the finished message and adds the dot rules of the protocol. BuildMessage inserts both
 * addresses unchanged, so a check with IsSafeAddress belongs before it. All functions work on
 * their arguments alone.
 */
#include "online/mail_message.h"

#include <cstdio>

#include "base/text.h"

namespace mail {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool HasHighBytes(std::string_view s) {
  for (char c : s) {
    // The cast is needed because a signed char would make high bytes negative, and the test would
    // never be true.
    if (static_cast<unsigned char>(c) > 127) return true;
  }
  return false;
}

}  // namespace

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap for texts shorter than two bytes. "Man"
  // becomes "TWFu".
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  // One byte left gives two characters and "==", so "M" becomes "TQ=="; two bytes left give three
  // and "=", so "Ma" becomes "TWE=".
  if (rest == 1) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string Base64Lines(std::string_view bytes) {
  std::string encoded = Base64(bytes);
  std::string out;
  // 76 characters is the longest base64 line MIME allows; it carries 57 bytes.
  for (size_t at = 0; at < encoded.size(); at += 76) {
    out += encoded.substr(at, 76);
    out += "\r\n";
  }
  return out;
}

std::string EncodeSubject(std::string_view subject) {
  if (!HasHighBytes(subject)) {
    // Pure ASCII still must not break the header.
    std::string out;
    for (char c : subject) out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
  }
  // "=?gb2312?B?" + 60 base64 characters + "?=" is 73: 45 bytes per word.
  std::string out;
  size_t at = 0;
  while (at < subject.size()) {
    size_t end = at;
    // Adds whole characters only, so that each encoded word can be decoded by itself. Of 23
    // two-byte characters, 22 (44 bytes) fit the first word, since 46 would pass the limit.
    while (end < subject.size()) {
      size_t n = text::CharLength(subject, end);
      if (end + n - at > 45) break;
      end += n;
    }
    // The space after the line break marks the next line as a continuation of the same header.
    if (!out.empty()) out += "\r\n ";
    out += "=?gb2312?B?";
    out += Base64(subject.substr(at, end - at));
    out += "?=";
    at = end;
  }
  return out;
}

std::string_view CharsetOf(std::string_view body) { return HasHighBytes(body) ? "gb2312" : "us-ascii"; }

std::string FeedbackBody(std::string_view suggestion, std::string_view name, std::string_view contact) {
  std::string body(suggestion);
  // This label is not ASCII, so CharsetOf gives "gb2312" for this body even when the user typed
  // only ASCII.
  body += "\r\n名字：";
  body += name;
  body += "\r\n联系方式：";
  body += contact;
  return body;
}

bool IsSafeAddress(std::string_view address) {
  if (address.empty()) return false;
  int ats = 0;
  for (char c : address) {
    auto b = static_cast<unsigned char>(c);
    // Refuses control characters, spaces, non-ASCII bytes and the marks that would end the address
    // or begin another one in a header.
    if (b <= 0x20 || b >= 0x7F || c == '<' || c == '>' || c == '"' || c == ',' || c == ';') return false;
    if (c == '@') ++ats;
  }
  return ats == 1 && address.front() != '@' && address.back() != '@';
}

std::string FormatDate(const LocalTime& t) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int bias = t.biasMinutes;
  char sign = bias < 0 ? '-' : '+';
  // The sign is taken off first, or both the hours and the minutes would print a minus. 480 gives
  // "+0800" and -330 gives "-0530".
  if (bias < 0) bias = -bias;
  char buffer[64];
  // The names come from fixed English tables, as the mail format requires whatever the locale. The
  // wrapping keeps the day index in range for any number, and month 0 gives "Dec".
  std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", kDays[(t.dayOfWeek % 7 + 7) % 7],
                t.day, kMonths[(t.month - 1 + 12) % 12], t.year, t.hour, t.minute, t.second, sign, bias / 60,
                bias % 60);
  return buffer;
}

std::string BuildMessage(std::string_view from, std::string_view to, std::string_view subject,
                         std::string_view body, const LocalTime& date) {
  std::string m;
  m += "From: \"";
  m += from;
  m += "\" <";
  m += from;
  m += ">\r\nTo: <";
  m += to;
  m += ">\r\nSubject: ";
  m += EncodeSubject(subject);
  m += "\r\nDate: ";
  m += FormatDate(date);
  m += "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"";
  m += CharsetOf(body);
  m += "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  m += Base64Lines(body);
  return m;
}

std::string DataBlock(std::string_view message) {
  std::string out;
  bool lineStart = true;
  for (char c : message) {
    // A line holding a single dot ends the mail in SMTP, so a dot at the start of a line is
    // doubled: "a\r\n.b" becomes "a\r\n..b".
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = c == '\n';
  }
  // The closing dot must stand on a line of its own. An empty message gives just that line.
  if (!out.empty() && !text::EndsWith(out, "\r\n")) out += "\r\n";
  out += ".\r\n";
  return out;
}

}  // namespace mail
