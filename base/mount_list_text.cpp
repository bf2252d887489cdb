#include "base/mount_list_text.h"

#include <vector>

#include "base/text.h"

namespace mount_list {
namespace {

// A line of the text: [begin, end), and `next`, where the line after its
// line break starts (CR LF, a lone CR or a lone LF; `next` == `end` for a
// last line without one).
struct Line {
  size_t begin, end, next;
};

// Split byte by byte: CR and LF are never the second byte of a GBK
// character, so a lead byte before them is a stray one and ends nothing.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) {
      lines.push_back({begin, text.size(), text.size()});
      break;
    }
    size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    lines.push_back({begin, end, next});
    begin = next;
  }
  return lines;
}

// Whether `candidate` is `line` with ASCII letters in any case. Characters
// are compared whole, so a GBK trail byte that happens to be a letter is
// never folded.
bool NamesLine(std::string_view candidate, std::string_view line) {
  if (candidate.size() != line.size()) return false;
  for (size_t at = 0; at < line.size();) {
    size_t n = text::CharLength(line, at);
    if (text::CharLength(candidate, at) != n) return false;
    if (n == 1) {
      if (text::FoldAscii(candidate[at]) != text::FoldAscii(line[at])) return false;
    } else if (candidate.substr(at, n) != line.substr(at, n)) {
      return false;
    }
    at += n;
  }
  return true;
}

// The line with its single-byte ASCII letters folded, whole characters
// stepped over as NamesLine does: two lines name each other exactly when
// their folded forms are equal.
std::string Folded(std::string_view line) {
  std::string out(line);
  for (size_t at = 0; at < out.size();) {
    size_t n = text::CharLength(out, at);
    if (n == 1) out[at] = text::FoldAscii(out[at]);
    at += n;
  }
  return out;
}

}  // namespace

std::string Normalise(std::string_view input) {
  // Each run of line breaks becomes one. Byte by byte, like SplitLines: a
  // stray lead byte before a CR must not hide the blank lines after it.
  std::string out;
  out.reserve(input.size());
  for (size_t at = 0; at < input.size();) {
    if (input.substr(at, 2) == kLineBreak) {
      out += kLineBreak;
      at += 2;
      while (input.substr(at, 2) == kLineBreak) at += 2;
    } else {
      out += input[at++];
    }
  }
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
  const std::string line = MountLine(packageName);
  for (const Line& l : SplitLines(content)) {
    if (NamesLine(content.substr(l.begin, l.end - l.begin), line)) return true;
  }
  return false;
}

MountedLines::MountedLines(std::string_view content) {
  for (const Line& l : SplitLines(content)) folded_.insert(Folded(content.substr(l.begin, l.end - l.begin)));
}

bool MountedLines::Contains(std::string_view packageName) const {
  return folded_.count(Folded(MountLine(packageName))) != 0;
}

std::string AppendMountLine(std::string_view content, std::string_view packageName) {
  std::string out(content);
  out += MountLine(packageName);
  return out;
}

namespace {

// Removes every line `unwanted` says so of, each with one line break next to
// it: the one after it, or for a last line without one, the one before it.
template <class Predicate>
std::string RemoveLinesWhere(std::string_view content, Predicate unwanted) {
  std::string out;
  out.reserve(content.size());
  // Where the last kept line ends in `out`, before its line break.
  size_t keptLineEnd = 0;
  for (const Line& l : SplitLines(content)) {
    if (unwanted(content.substr(l.begin, l.end - l.begin))) {
      if (l.next == l.end) out.resize(keptLineEnd);
      continue;
    }
    out.append(content.substr(l.begin, l.next - l.begin));
    keptLineEnd = out.size() - (l.next - l.end);
  }
  return out;
}

// Whether the line starts with "Skins\" in any case: a line of this program's.
bool IsMountLine(std::string_view line) {
  return line.size() > kMountPrefix.size() && NamesLine(line.substr(0, kMountPrefix.size()), kMountPrefix);
}

}  // namespace

std::string RemoveMountLine(std::string_view content, std::string_view packageName) {
  const std::string line = MountLine(packageName);
  return RemoveLinesWhere(content, [&](std::string_view candidate) { return NamesLine(candidate, line); });
}

std::vector<std::string> MountedPackages(std::string_view content) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;  // folded
  for (const Line& l : SplitLines(content)) {
    std::string_view line = content.substr(l.begin, l.end - l.begin);
    if (!IsMountLine(line)) continue;
    std::string name(line.substr(kMountPrefix.size()));
    if (seen.insert(Folded(name)).second) names.push_back(std::move(name));
  }
  return names;
}

std::string RemoveAllMountLines(std::string_view content) { return RemoveLinesWhere(content, IsMountLine); }

std::vector<std::string> MountLineNames(std::string_view content) {
  std::vector<std::string> names;
  for (const Line& l : SplitLines(content)) {
    std::string_view line = content.substr(l.begin, l.end - l.begin);
    if (IsMountLine(line)) names.emplace_back(line.substr(kMountPrefix.size()));
  }
  return names;
}

std::string KeepFirstMountLine(std::string_view content, std::string_view packageName) {
  const std::string line = MountLine(packageName);
  bool seen = false;
  return RemoveLinesWhere(content, [&](std::string_view candidate) {
    if (!NamesLine(candidate, line)) return false;
    if (!seen) {
      seen = true;
      return false;
    }
    return true;
  });
}

}  // namespace mount_list
