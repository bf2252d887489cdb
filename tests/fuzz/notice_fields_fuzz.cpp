// The Notice page: its three fields and the address the program may hand to
// the shell.
#include "online/notice_fields.h"

#include <string>

#include "base/text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view page = fuzz::AsText(data, size);
  notice::Fields f = notice::ParseFields(page);
  // Each field is the page's own text between its two markers.
  if (!f.version.empty()) FUZZ_CHECK(text::Contains(page, "版" + f.version + "本"));
  if (!f.notice.empty()) FUZZ_CHECK(text::Contains(page, "公" + f.notice + "告"));
  if (!f.download.empty()) FUZZ_CHECK(text::Contains(page, "下载" + f.download + "地址"));
  FUZZ_CHECK(notice::StatusText(f) == "公告:" + f.notice);
  // An update is offered only for a version number (digits in groups between
  // single dots) other than the running one, and always for a plain number.
  const bool offered = notice::ShouldOfferUpdate(f, "2.7.1");
  const bool digitsAndDots = f.version.find_first_not_of("0123456789.") == std::string::npos;
  const bool digitsOnly = f.version.find_first_not_of("0123456789") == std::string::npos;
  if (offered) {
    FUZZ_CHECK(!f.version.empty() && f.version != "2.7.1" && digitsAndDots);
    FUZZ_CHECK(f.version.front() != '.' && f.version.back() != '.' && !text::Contains(f.version, ".."));
  }
  if (!f.version.empty() && digitsOnly) FUZZ_CHECK(offered);
  FUZZ_CHECK(!notice::ShouldOfferUpdate(f, f.version));
  // Only a whole web address with nothing that could end it or change what
  // the shell does with it.
  for (std::string_view address : {std::string_view(f.download), page}) {
    if (!notice::IsWebAddress(address)) continue;
    FUZZ_CHECK(text::Find(address, "http://", 1, true) == 1 || text::Find(address, "https://", 1, true) == 1);
    FUZZ_CHECK(address.size() > 8 || (address.size() == 8 && text::Find(address, "http://", 1, true) == 1));
    for (char c : address) {
      auto b = static_cast<unsigned char>(c);
      FUZZ_CHECK(b > 0x20 && b != 0x7F && c != '"');
    }
  }
  return 0;
}
