/*
 * Turns the marks into text and back. Serialize drops a mark whose package name or identity fails
 * its checks and writes the rest one per line; Parse cuts the text into lines, hands each to
 * ParseLine and keeps the marks that pass. Both directions use the same name, identity and path
 * checks, so a change to one of them affects what is written as well as what is read.
 */
#include "packages/update_marks_text.h"

#include <array>

#include "base/text.h"
#include "packages/game_files_record.h"
#include "packages/pending_job_text.h"

namespace update_marks {
namespace {

constexpr char kTab = '\t';
constexpr char kFileSeparator = '|';
constexpr std::string_view kLineBreak = "\r\n";

bool ParseFlag(std::string_view field, bool& flag) {
  if (field != "0" && field != "1") return false;
  flag = field == "1";
  return true;
}

// An identity text: hex digits and dashes, short.
bool IsIdentity(std::string_view field) {
  if (field.empty() || field.size() > 96) return false;
  for (char c : field) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
  }
  return true;
}

// Compares character by character because the second byte of a GBK character can be an ASCII
// letter: folding every byte would make two different characters equal.
bool SamePackage(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size();) {
    size_t n = text::CharLength(a, at);
    if (n == 1 ? text::FoldAscii(a[at]) != text::FoldAscii(b[at]) : a.substr(at, n) != b.substr(at, n)) return false;
    at += n;
  }
  return true;
}

std::optional<Mark> ParseLine(std::string_view line) {
  std::array<std::string_view, 5> fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    size_t end = line.find(kTab);
    bool last = i + 1 == fields.size();
    // Demands exactly four tabs: each of the first four fields must end at one, and the fifth must
    // hold none. The fifth may be empty, which gives a mark without files.
    if (last != (end == std::string_view::npos)) return std::nullopt;
    fields[i] = line.substr(0, end);
    if (!last) line.remove_prefix(end + 1);
  }
  Mark mark;
  if (!pending_jobs::IsPackageName(fields[0]) || !IsIdentity(fields[1]) || !ParseFlag(fields[2], mark.asked) ||
      !ParseFlag(fields[3], mark.heroFolderChanged)) {
    return std::nullopt;
  }
  mark.package = std::string(fields[0]);
  mark.identity = std::string(fields[1]);
  std::string_view files = fields[4];
  while (!files.empty()) {
    size_t end = files.find(kFileSeparator);
    std::string_view file = files.substr(0, end);
    // At the last file, npos + 1 would wrap to 0 and read the same text forever, hence the
    // separate case.
    files = end == std::string_view::npos ? std::string_view() : files.substr(end + 1);
    // Checked before the limit, so a bad path beyond the first kKeptFiles still refuses the whole
    // line.
    if (!game_files::IsRecordPath(file)) return std::nullopt;
    if (mark.files.size() < kKeptFiles) mark.files.emplace_back(file);
  }
  return mark;
}

}  // namespace

std::string Serialize(const Marks& marks) {
  std::string out = std::string(kGameLinePrefix) + marks.game + std::string(kLineBreak);
  for (const Mark& mark : marks.marks) {
    if (!pending_jobs::IsPackageName(mark.package) || !IsIdentity(mark.identity)) continue;
    out += mark.package;
    out += kTab;
    out += mark.identity;
    out += kTab;
    out += mark.asked ? '1' : '0';
    out += kTab;
    out += mark.heroFolderChanged ? '1' : '0';
    out += kTab;
    size_t kept = 0;
    for (const std::string& file : mark.files) {
      // "|" is no character of a file name: it never needs escaping.
      if (kept == kKeptFiles || !game_files::IsRecordPath(file) || file.find(kFileSeparator) != std::string::npos) {
        continue;
      }
      // Counts files written, not files seen: with the first of three skipped, the line holds the
      // other two and one separator.
      if (kept++ > 0) out += kFileSeparator;
      out += file;
    }
    out += kLineBreak;
  }
  return out;
}

std::optional<Marks> Parse(std::string_view input) {
  std::string_view rest = text::CutAtTerminator(input);
  size_t end = rest.find('\n');
  std::string_view first = rest.substr(0, end);
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  // The game line must end in a line break; the package lines after it need not.
  if (end == std::string_view::npos || !text::StartsWith(first, kGameLinePrefix)) return std::nullopt;
  Marks marks;
  marks.game = std::string(first.substr(kGameLinePrefix.size()));
  if (marks.game.empty() || marks.game.find('\t') != std::string::npos) return std::nullopt;
  rest.remove_prefix(end + 1);
  while (!rest.empty()) {
    end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<Mark> mark = ParseLine(line);
    // A refused line is dropped before the duplicate check, so it does not block a later good line
    // for the same package.
    if (!mark) continue;
    bool twice = false;
    for (const Mark& earlier : marks.marks) twice = twice || SamePackage(earlier.package, mark->package);
    if (!twice) marks.marks.push_back(std::move(*mark));
  }
  return marks;
}

}  // namespace update_marks
