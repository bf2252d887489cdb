/*
 * Cuts marked fields out of the page text and tests them before use: a version prompts an update
 * only if it looks like a number and differs from the running one.
 */
#include "online/notice_fields.h"

#include "base/text.h"

namespace notice {

Fields ParseFields(std::string_view pageText) {
  Fields f;
  f.version = text::Between(pageText, "版", "本");
  f.notice = text::Between(pageText, "公", "告");
  f.download = text::Between(pageText, "下载", "地址");
  return f;
}

std::string StatusText(const Fields& fields) { return "公告:" + fields.notice; }

bool IsVersionNumber(std::string_view text) {
  bool digitBefore = false;  // the group so far has a digit
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digitBefore = true;
    } else if (c == '.' && digitBefore) {
      digitBefore = false;
    } else {
      return false;
    }
  }
  // The last group needs a digit too, so "2.8." and an empty text fail here, while "2..8" fails at
  // its second dot.
  return digitBefore;
}

bool ShouldOfferUpdate(const Fields& fields, std::string_view running) {
  return IsVersionNumber(fields.version) && fields.version != running;
}

std::string UpdateQuestion(const Fields& fields) { return "您使用的不是最新版，请更新到最新版v" + fields.version; }

bool IsWebAddress(std::string_view address) {
  std::string_view rest;
  if (text::Find(address, "http://", 1, true) == 1) {
    rest = address.substr(7);
  } else if (text::Find(address, "https://", 1, true) == 1) {
    rest = address.substr(8);
  } else {
    return false;
  }
  if (rest.empty()) return false;
  for (char c : address) {
    auto b = static_cast<unsigned char>(c);
    // Compared as unsigned, because a byte above 127 in a signed char would be negative and count
    // as a control character.
    if (b <= 0x20 || b == 0x7F || c == '"') return false;
  }
  return true;
}

}  // namespace notice
