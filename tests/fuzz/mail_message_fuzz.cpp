// The feedback mail made from what the player typed: the subject's encoded
// words, the base64 body, the headers and the SMTP DATA block. Input:
// subject, NUL, body, NUL, sender, NUL, recipient.
#include "online/mail_message.h"

#include <algorithm>

#include "base/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string DecodeBase64(std::string_view s) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0, count = 0;
  for (char c : s) {
    if (c == '=') break;
    size_t v = kAlphabet.find(c);
    FUZZ_CHECK(v != std::string::npos);
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// Each line break in `s` is CR LF: no lone CR or LF.
bool OnlyCrLf(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) return false;
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
  }
  return true;
}

void CheckSubject(std::string_view subject) {
  std::string encoded = mail::EncodeSubject(subject);
  bool ascii = true;
  for (char c : subject) ascii = ascii && static_cast<unsigned char>(c) < 128;
  if (ascii) {
    FUZZ_CHECK(encoded.size() == subject.size());
    FUZZ_CHECK(encoded.find_first_of("\r\n") == std::string::npos);
    return;
  }
  // Words of at most 75 characters, folded with CR LF and a space, each
  // holding whole characters, together the subject's bytes.
  std::string decoded;
  size_t at = 0;
  for (;;) {
    size_t end = encoded.find("\r\n ", at);
    std::string_view word = std::string_view(encoded).substr(at, end == std::string::npos ? std::string::npos : end - at);
    FUZZ_CHECK(word.size() <= 75);
    FUZZ_CHECK(text::StartsWith(word, "=?gb2312?B?") && text::EndsWith(word, "?="));
    std::string bytes = DecodeBase64(word.substr(11, word.size() - 13));
    FUZZ_CHECK(!bytes.empty());
    decoded += bytes;
    FUZZ_CHECK(decoded.size() <= subject.size());
    // The word ends on a character boundary of the subject.
    size_t boundary = 0;
    while (boundary < decoded.size()) boundary += text::CharLength(subject, boundary);
    FUZZ_CHECK(boundary == decoded.size());
    if (end == std::string::npos) break;
    at = end + 3;
  }
  FUZZ_CHECK(decoded == subject);
}

void CheckDataBlock(std::string_view message) {
  std::string block = mail::DataBlock(message);
  FUZZ_CHECK(text::EndsWith(block, "\r\n.\r\n") || block == ".\r\n");
  // Taking the dot off each line that starts with one gives the message back.
  std::string body = block.substr(0, block.size() - 3);
  std::string restored;
  bool lineStart = true;
  for (size_t i = 0; i < body.size(); ++i) {
    if (lineStart && body[i] == '.') {
      // No line but the last is a lone dot or starts with a single one.
      FUZZ_CHECK(i + 1 < body.size() && body[i + 1] == '.');
      ++i;
    }
    restored += body[i];
    lineStart = body[i] == '\n';
  }
  std::string expected(message);
  if (!expected.empty() && !text::EndsWith(expected, "\r\n")) expected += "\r\n";
  FUZZ_CHECK(restored == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> parts = fuzz::Parts(fuzz::AsText(data, size), 4);
  std::string_view subject = parts[0], body = parts[1], from = parts[2], to = parts[3];

  FUZZ_CHECK(DecodeBase64(mail::Base64(body)) == body);
  std::string lines = mail::Base64Lines(body);
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos && end - at <= 76);
    at = end + 2;
  }
  CheckSubject(subject);

  bool safeFrom = mail::IsSafeAddress(from), safeTo = mail::IsSafeAddress(to);
  for (std::string_view a : {from, to}) {
    if (!mail::IsSafeAddress(a)) continue;
    FUZZ_CHECK(a.find_first_of(" <>\r\n\"") == std::string_view::npos);
    FUZZ_CHECK(std::count(a.begin(), a.end(), '@') == 1);
  }
  std::string feedback = mail::FeedbackBody(body, from, to);
  const mail::LocalTime date = {2026, 12, 16, 10, 23, 32, 3, 480};
  std::string message = mail::BuildMessage(safeFrom ? from : "a@b", safeTo ? to : "c@d", subject, feedback, date);
  // Seven header lines (the subject may fold onto lines starting with a
  // space), a blank line, then the body in base64: no typed text can add a
  // header or end the headers early.
  size_t blank = message.find("\r\n\r\n");
  FUZZ_CHECK(blank != std::string::npos);
  std::string_view head = std::string_view(message).substr(0, blank + 2);
  FUZZ_CHECK(OnlyCrLf(head));
  int fields = 0;
  for (size_t at = 0; at < head.size();) {
    size_t end = head.find("\r\n", at);
    std::string_view line = head.substr(at, end - at);
    if (line.empty() || line[0] != ' ') ++fields;
    at = end + 2;
  }
  FUZZ_CHECK(fields == 7);
  std::string encodedBody;
  for (char c : std::string_view(message).substr(blank + 4)) {
    if (c != '\r' && c != '\n') encodedBody += c;
  }
  FUZZ_CHECK(DecodeBase64(encodedBody) == feedback);

  CheckDataBlock(message);
  CheckDataBlock(body);
  return 0;
}
