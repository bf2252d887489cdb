#include "base/text.h"

namespace text {
namespace {

// Whether `needle` stands at `at`, a character boundary of `text`. Without
// regard to case only single-byte characters are folded: a GBK trail byte
// that happens to be a letter belongs to another character than its folded
// form would.
bool MatchesAt(std::string_view text, size_t at, std::string_view needle, bool ignoreAsciiCase) {
  if (text.size() - at < needle.size()) return false;
  if (!ignoreAsciiCase) return text.compare(at, needle.size(), needle) == 0;
  for (size_t i = 0; i < needle.size();) {
    size_t n = CharLength(needle, i);
    if (n == 1 && FoldAscii(text[at + i]) == FoldAscii(needle[i])) {
      i += 1;
      continue;
    }
    if (text.compare(at + i, n, needle.substr(i, n)) != 0) return false;
    i += n;
  }
  return true;
}

// Zero-based offset of the first match at or after `from`, or npos.
size_t FindFrom(std::string_view text, std::string_view needle, size_t from, bool ignoreAsciiCase) {
  if (needle.empty()) return std::string_view::npos;
  // Walk from the beginning so that character boundaries stay known even when
  // `from` falls on the second byte of a character.
  for (size_t at = 0; at < text.size(); at += CharLength(text, at)) {
    if (at >= from && MatchesAt(text, at, needle, ignoreAsciiCase)) return at;
  }
  return std::string_view::npos;
}

constexpr std::string_view kQuoteWord = "#引号";

}  // namespace

size_t CharLength(std::string_view text, size_t offset) {
  if (IsLeadByte(static_cast<unsigned char>(text[offset])) && offset + 1 < text.size()) return 2;
  return 1;
}

int Find(std::string_view text, std::string_view needle, int start, bool ignoreAsciiCase) {
  if (start < 1 || static_cast<size_t>(start) > text.size()) return -1;
  size_t at = FindFrom(text, needle, static_cast<size_t>(start - 1), ignoreAsciiCase);
  return at == std::string_view::npos ? -1 : static_cast<int>(at + 1);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  if (from.empty()) return std::string(text);
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    if (MatchesAt(text, at, from, false)) {
      out.append(to);
      at += from.size();
    } else {
      size_t n = CharLength(text, at);
      out.append(text.substr(at, n));
      at += n;
    }
  }
  return out;
}

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = 0;  // one past the last character that is not a space
  bool seenContent = false;
  for (size_t at = 0; at < text.size();) {
    size_t n = CharLength(text, at);
    bool space = (n == 1 && text[at] == ' ') || (n == 2 && text[at] == '\xA1' && text[at + 1] == '\xA1');
    if (!space) {
      if (!seenContent) begin = at;
      seenContent = true;
      end = at + n;
    }
    at += n;
  }
  return seenContent ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string Between(std::string_view text, std::string_view left, std::string_view right, int start,
                    bool ignoreAsciiCase) {
  std::string l = ReplaceAll(left, kQuoteWord, "\"");
  std::string r = ReplaceAll(right, kQuoteWord, "\"");
  int leftAt = Find(text, l, start, ignoreAsciiCase);
  if (leftAt == -1) return {};
  size_t from = static_cast<size_t>(leftAt - 1) + l.size();
  if (from >= text.size()) return {};
  int rightAt = Find(text, r, static_cast<int>(from + 1), ignoreAsciiCase);
  if (rightAt == -1) return {};
  return std::string(text.substr(from, static_cast<size_t>(rightAt - 1) - from));
}

std::string_view CutAtTerminator(std::string_view text) {
  for (size_t at = 0; at < text.size(); at += CharLength(text, at)) {
    if (text[at] == '\0' || text[at] == '\x1A') return text.substr(0, at);
  }
  return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace text
