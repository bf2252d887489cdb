// Entry names of a package archive: an accepted name never leaves the folder
// it is unpacked into.
#include "packages/archive_entry_name.h"

#include "base/text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view name = fuzz::AsText(data, size);
  std::optional<archive_entry::Target> target = archive_entry::TargetOf(name);
  if (!target) return 0;
  const std::string& path = target->relativePath;
  FUZZ_CHECK(!path.empty());
  FUZZ_CHECK(path.size() <= name.size());
  // No control byte anywhere (GBK trail bytes are 0x40 and up).
  for (char c : path) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  // Character by character: "\" is the only separator, no "/" and no colon
  // (drive, stream), and every component is a real name: not empty (no
  // leading, trailing or doubled separator: nothing absolute or UNC), not
  // "." or "..", not made of dots and spaces only.
  std::vector<std::string> components(1);
  for (size_t at = 0; at < path.size();) {
    size_t n = text::CharLength(path, at);
    if (n == 1) {
      FUZZ_CHECK(path[at] != '/' && path[at] != ':');
      if (path[at] == '\\') {
        components.emplace_back();
        ++at;
        continue;
      }
    }
    components.back().append(path, at, n);
    at += n;
  }
  for (const std::string& c : components) {
    FUZZ_CHECK(!c.empty());
    FUZZ_CHECK(c.find_first_not_of(". ") != std::string::npos);
  }
  return 0;
}
