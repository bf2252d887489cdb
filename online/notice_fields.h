// The fields of the Notice page and what the program does with them.
#pragma once

#include <string>
#include <string_view>

namespace notice {

struct Fields {
  std::string version;   // between "版" and "本"
  std::string notice;    // between "公" and "告"
  std::string download;  // between "下载" and "地址"
};

// Each field searched from the start of the page, letters compared exactly.
Fields ParseFields(std::string_view pageText);

// "公告:" followed by the notice, or "公告:" alone when it is empty.
std::string StatusText(const Fields& fields);

// True for a version number: digits in groups separated by single dots
// ("2", "2.8.0"). What a login portal's footer leaves between "版" and "本"
// (as in a footer "版权所有 2026 本站") is not one.
bool IsVersionNumber(std::string_view text);

// True when the page named a version number and it differs from `running`,
// byte for byte. A page that could not be fetched, names no version, or has
// something else between the markers brings no prompt.
bool ShouldOfferUpdate(const Fields& fields, std::string_view running);

// "您使用的不是最新版，请更新到最新版v" + version.
std::string UpdateQuestion(const Fields& fields);

// True for an address that begins with "http://" or "https://" (letter
// case ignored) and holds no control characters or spaces: the only kind
// the program hands to the shell from the Notice page.
bool IsWebAddress(std::string_view address);

}  // namespace notice
