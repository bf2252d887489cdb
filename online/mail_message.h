// The feedback mail as it goes over the wire: a plain-text MIME message with
// a base64 body, and the SMTP dot-stuffing of its DATA block.
#pragma once

#include <string>
#include <string_view>

namespace mail {

std::string Base64(std::string_view bytes);

// Base64 in lines of at most 76 characters, each ended by CR LF.
std::string Base64Lines(std::string_view bytes);

// The subject as it stands when it is pure ASCII, else RFC 2047 encoded
// words in gb2312 with base64, split on character boundaries so that no word
// is longer than 75 characters.
std::string EncodeSubject(std::string_view subject);

// "gb2312" when any byte is above 127, else "us-ascii".
std::string_view CharsetOf(std::string_view body);

// The suggestion as typed, then "\r\n名字：" name, then "\r\n联系方式：" contact.
std::string FeedbackBody(std::string_view suggestion, std::string_view name, std::string_view contact);

// An address usable in an envelope command and a header: non-empty, printable
// ASCII without spaces, angle brackets or line breaks, with one "@".
bool IsSafeAddress(std::string_view address);

struct LocalTime {
  int year, month, day, hour, minute, second;
  int dayOfWeek;    // 0 Sunday
  int biasMinutes;  // local time minus UTC
};

// "Wed, 16 Dec 2026 10:23:32 +0800"
std::string FormatDate(const LocalTime& t);

// The whole message: From, To, Subject, Date, MIME-Version, Content-Type,
// Content-Transfer-Encoding, a blank line and the base64 body, CR LF line
// ends. The sender has no name, so its address stands in its place.
std::string BuildMessage(std::string_view from, std::string_view to, std::string_view subject,
                         std::string_view body, const LocalTime& date);

// The message as the DATA block: every line starting with "." gets a
// second one, and the block ends with CR LF "." CR LF.
std::string DataBlock(std::string_view message);

}  // namespace mail
