#include "base/mount_list_text.h"

#include "base/text.h"

namespace mount_list {

std::string Normalise(std::string_view input) {
  std::string out(input);
  static constexpr std::string_view kBlank = "\r\n\r\n";
  while (text::Contains(out, kBlank)) out = text::ReplaceAll(out, kBlank, kLineBreak);
  size_t begin = 0;
  size_t end = out.size();
  while (end - begin >= 2 && std::string_view(out).substr(begin, 2) == kLineBreak &&
         std::string_view(out).substr(end - 2, 2) == kLineBreak) {
    // "\r\n" alone is both the start and the end: dropping it empties the text.
    if (end - begin == 2) return {};
    begin += 2;
    end -= 2;
  }
  return out.substr(begin, end - begin);
}

std::string FromFileBytes(std::string_view bytes) {
  std::string result = Normalise(text::CutAtTerminator(bytes));
  if (!text::EndsWith(result, kLineBreak)) result += kLineBreak;
  return result;
}

std::string MountLine(std::string_view packageName) {
  std::string line(kMountPrefix);
  line += packageName;
  return line;
}

bool IsMounted(std::string_view content, std::string_view packageName) {
  return text::Contains(content, MountLine(packageName), true);
}

std::string AppendMountLine(std::string_view content, std::string_view packageName) {
  std::string out(content);
  out += MountLine(packageName);
  return out;
}

std::string RemoveMountLine(std::string_view content, std::string_view packageName) {
  std::string needle(kLineBreak);
  needle += MountLine(packageName);
  std::string out;
  out.reserve(content.size());
  size_t at = 0;
  while (at < content.size()) {
    if (content.compare(at, needle.size(), needle) == 0) {
      size_t after = at + needle.size();
      bool endsLine = after == content.size() || content.compare(after, 2, kLineBreak) == 0;
      if (endsLine) {
        at = after;
        continue;
      }
      out.append(content.substr(at, needle.size()));
      at = after;
      continue;
    }
    size_t n = text::CharLength(content, at);
    out.append(content.substr(at, n));
    at += n;
  }
  return out;
}

}  // namespace mount_list
