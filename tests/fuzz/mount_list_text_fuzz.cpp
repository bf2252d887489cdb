// The game's mount list text: loading, normalising, adding and removing a
// package's line. Input: the package name, a NUL, then the file's bytes.
#include "base/mount_list_text.h"

#include "tests/fuzz/fuzz_support.h"

namespace {

struct Line {
  std::string_view content, brk;  // the line and its break (CR LF, CR, LF or none)
};

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back({text, {}});
      break;
    }
    size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    lines.push_back({text.substr(0, end), text.substr(end, next - end)});
    text.remove_prefix(next);
  }
  return lines;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> parts = fuzz::Parts(fuzz::AsText(data, size), 2);
  std::string_view name = parts[0], bytes = parts[1];

  std::string normal = mount_list::Normalise(bytes);
  FUZZ_CHECK(normal.find("\r\n\r\n") == std::string::npos);
  FUZZ_CHECK(!(StartsWith(normal, "\r\n") && EndsWith(normal, "\r\n")));

  std::string loaded = mount_list::FromFileBytes(bytes);
  FUZZ_CHECK(EndsWith(loaded, "\r\n"));
  FUZZ_CHECK(loaded.size() <= bytes.size() + 2);

  // Adding to a loaded list makes the package count as mounted.
  bool plainName = name.find_first_of("\r\n") == std::string_view::npos;
  std::string added = mount_list::AppendMountLine(loaded, name);
  if (plainName) FUZZ_CHECK(mount_list::IsMounted(added, name));

  // The list view's many-question answer agrees with IsMounted.
  for (std::string_view text : {bytes, std::string_view(loaded), std::string_view(added)}) {
    FUZZ_CHECK(mount_list::MountedLines(text).Contains(name) == mount_list::IsMounted(text, name));
  }

  // Removal: nothing left that counts as mounted, and exactly the lines that
  // counted are gone with one break each; every other byte stays as it was.
  for (std::string_view text : {bytes, std::string_view(loaded), std::string_view(added)}) {
    std::string removed = mount_list::RemoveMountLine(text, name);
    FUZZ_CHECK(!mount_list::IsMounted(removed, name));
    std::string expected;
    size_t keptLineEnd = 0;
    for (const Line& line : Lines(text)) {
      if (mount_list::IsMounted(line.content, name)) {
        if (line.brk.empty()) expected.resize(keptLineEnd);
        continue;
      }
      expected.append(line.content);
      keptLineEnd = expected.size();
      expected.append(line.brk);
    }
    FUZZ_CHECK(removed == expected);
    if (!mount_list::IsMounted(text, name)) FUZZ_CHECK(removed == text);

    // Switching to a mount set starts from the text without any mount line:
    // it names no package any more, and every package it named was mounted.
    std::string bare = mount_list::RemoveAllMountLines(text);
    FUZZ_CHECK(mount_list::MountedPackages(bare).empty());
    for (const std::string& package : mount_list::MountedPackages(text)) {
      FUZZ_CHECK(mount_list::IsMounted(text, package));
      FUZZ_CHECK(!mount_list::IsMounted(bare, package));
    }
  }
  return 0;
}
