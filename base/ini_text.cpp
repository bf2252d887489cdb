/*
 * Parses INI text once into a map and answers lookups from it. The constructor goes line by line,
 * carrying the current section along, and stores each value under a key from MapKey. Find builds
 * its key the same way, so both sides agree on blanks and letter case.
 */
#include "base/ini_text.h"

#include "base/text.h"

namespace ini {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  // A trailing blank is never the second byte of a GBK character (those are 0x40 and up).
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// Looks only at the first byte of each character, since a GBK second byte may fall between 'A' and
// 'Z' and must not change.
std::string Fold(std::string_view s) {
  std::string out(s);
  for (size_t at = 0; at < out.size(); at += text::CharLength(out, at)) {
    if (out[at] >= 'A' && out[at] <= 'Z') out[at] = static_cast<char>(out[at] + 32);
  }
  return out;
}

std::string MapKey(std::string_view section, std::string_view key) {
  std::string k = Fold(TrimBlanks(section));
  // The zero byte keeps section "ab" with key "c" apart from section "a" with key "bc".
  k += '\0';
  k += Fold(TrimBlanks(key));
  return k;
}

// Takes off one matching pair only; a lone quote or an unmatched pair stays in the value.
std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

Snapshot::Snapshot(std::string_view bytes) {
  std::string_view section;
  bool inSection = false;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = TrimBlanks(bytes.substr(at, end - at));
    at = end;
    while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // The section name runs to the line's last ']' (a whole character, not
      // the second byte of a GBK one), or to its end.
      size_t close = 0;
      for (size_t c = 1; c < line.size(); c += text::CharLength(line, c)) {
        if (line[c] == ']') close = c;
      }
      // Index 0 is the '[' itself, so 0 can stand for no ']' found. "[a]b]" gives "a]b".
      section = close == 0 ? line.substr(1) : line.substr(1, close - 1);
      inSection = true;
      continue;
    }
    // Entries ahead of the first section header are dropped.
    if (!inSection) continue;
    // The first '=' divides the line: "a=b=c" is key "a" with value "b=c". A line without one
    // becomes a key with an empty value.
    size_t equals = line.find('=');
    std::string_view key = equals == std::string_view::npos ? line : line.substr(0, equals);
    std::string_view value =
        equals == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(equals + 1));
    // try_emplace leaves an existing entry alone, so the first of several equal keys wins. Quotes
    // come off after trimming, which preserves blanks inside them.
    values_.try_emplace(MapKey(section, key), StripQuotes(value));
  }
}

std::optional<std::string> Snapshot::Find(std::string_view section, std::string_view key) const {
  auto found = values_.find(MapKey(section, key));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

}  // namespace ini
