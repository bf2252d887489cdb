// INI text as the profile functions read it. Input: section, NUL, key, NUL,
// the file's bytes.
#include "base/ini_text.h"

#include "base/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A-Z for a-z in single-byte characters only, like the lookup's own folding.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (size_t at = 0; at < out.size(); at += text::CharLength(out, at)) {
    if (out[at] >= 'a' && out[at] <= 'z') out[at] = static_cast<char>(out[at] - 32);
  }
  return out;
}

// A lead byte with nothing after it would take the "]" that follows it.
bool EndsInLeadByte(std::string_view s) {
  size_t at = 0, last = 0;
  while (at < s.size()) {
    last = at;
    at += text::CharLength(s, at);
  }
  return !s.empty() && text::IsLeadByte(static_cast<unsigned char>(s[last])) && last + 1 == s.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> parts = fuzz::Parts(fuzz::AsText(data, size), 3);
  std::string_view section = parts[0], key = parts[1];
  ini::Snapshot snapshot(parts[2]);
  std::optional<std::string> value = snapshot.Find(section, key);
  if (value) {
    // A value lies within its line.
    FUZZ_CHECK(value->find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(value->size() <= parts[2].size());
  }
  // Names compare without regard to ASCII case and surrounding blanks.
  FUZZ_CHECK(snapshot.Find(Upper(section), Upper(key)) == value);
  FUZZ_CHECK(snapshot.Find(" \t" + std::string(section) + "\t ", " " + std::string(key) + "\t") == value);

  // An entry written the ordinary way is found again.
  if (section.find_first_of("\r\n[]") == std::string_view::npos && key.find_first_of("\r\n=;[") == std::string_view::npos &&
      !text::Trim(section).empty() && !text::Trim(key).empty() && key.find_first_not_of(" \t") == 0 &&
      section.find_first_not_of(" \t") == 0 && !EndsInLeadByte(section)) {
    std::string file = "[" + std::string(section) + "]\r\n" + std::string(key) + "=value\r\n" + std::string(parts[2]);
    ini::Snapshot written(file);
    FUZZ_CHECK(written.Find(section, key) == std::optional<std::string>("value"));
  }
  return 0;
}
