#include "packages/pending_job_text.h"

#include <array>

#include "base/text.h"

namespace pending_jobs {
namespace {

constexpr char kSeparator = '\t';
constexpr std::string_view kLineBreak = "\r\n";
// Single bytes Windows allows in no file name, besides control characters.
constexpr std::string_view kNeverInNames = "\\/:*?\"<>|";

// The name with its single-byte ASCII letters folded; a double-byte
// character is stepped over whole, so a trail byte that happens to be a
// letter is never folded.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (size_t at = 0; at < out.size();) {
    size_t n = text::CharLength(out, at);
    if (n == 1) out[at] = text::FoldAscii(out[at]);
    at += n;
  }
  return out;
}

bool SameName(std::string_view a, std::string_view b) { return a.size() == b.size() && Folded(a) == Folded(b); }

// Removal and 全部删除 do the same to a package.
int WorkOf(Kind kind) { return kind == Kind::kMoveToData ? 1 : 0; }

bool ParseKind(std::string_view word, Kind& kind) {
  for (Kind k : {Kind::kRemove, Kind::kRemoveAll, Kind::kMoveToData}) {
    if (word == Word(k)) {
      kind = k;
      return true;
    }
  }
  return false;
}

// A decimal number of at most 20 digits that fits 64 bits.
bool ParseNumber(std::string_view digits, uint64_t& value) {
  if (digits.empty() || digits.size() > 20) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool ParseLine(std::string_view line, Job& job) {
  // Four fields (an older version's), or five: three or four tabs.
  std::array<std::string_view, 5> fields;
  size_t count = 0;
  for (; count < fields.size(); ++count) {
    size_t end = line.find(kSeparator);
    fields[count] = line.substr(0, end);
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  if (count != 3 && count != 4) return false;
  if (!ParseKind(fields[0], job.kind) || !IsPackageName(fields[1]) || !ParseNumber(fields[2], job.identity.size) ||
      !ParseNumber(fields[3], job.identity.lastWrite)) {
    return false;
  }
  if (count == 4 && !IsGameFolder(fields[4])) return false;
  job.package = std::string(fields[1]);
  job.game = count == 4 ? std::string(fields[4]) : std::string();
  return true;
}

// Whole GBK characters, and no single byte below 0x20 or in `never`.
bool WholeCharacters(std::string_view name, std::string_view never) {
  for (size_t at = 0; at < name.size(); ++at) {
    unsigned char c = static_cast<unsigned char>(name[at]);
    if (text::IsLeadByte(c)) {
      // A double-byte character needs a second byte GBK allows; any other
      // would not convert to one character, and what it became could be a
      // separator.
      if (at + 1 == name.size()) return false;
      unsigned char trail = static_cast<unsigned char>(name[++at]);
      if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    } else if (c < 0x20 || c == 0x7F || c == 0xFF || never.find(static_cast<char>(c)) != never.npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view Word(Kind kind) {
  switch (kind) {
    case Kind::kRemove:
      return kRemoveWord;
    case Kind::kRemoveAll:
      return kRemoveAllWord;
    case Kind::kMoveToData:
      return kMoveToDataWord;
  }
  return kRemoveWord;
}

std::string_view StateWord(Kind kind) { return kind == Kind::kMoveToData ? kPendingMove : kPendingRemoval; }

bool IsPackageName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return WholeCharacters(name, kNeverInNames);
}

bool IsGameFolder(std::string_view path) {
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                     path[1] == ':' && path[2] == '\\';
  const bool share = path.size() > 2 && path[0] == '\\' && path[1] == '\\';
  if (!drive && !share) return false;
  // The drive's colon is the only one a path may hold.
  return WholeCharacters(path.substr(drive ? 2 : 0), ":*?\"<>|");
}

bool SameWork(const Job& a, const Job& b) {
  return WorkOf(a.kind) == WorkOf(b.kind) && SameName(a.package, b.package) && SameName(a.game, b.game);
}

bool IsFor(const Job& job, std::string_view package) { return SameName(job.package, package); }

bool IsAt(const Job& job, std::string_view game) { return job.game.empty() || SameName(job.game, game); }

std::string Serialize(const std::vector<Job>& jobs) {
  std::string out;
  for (const Job& job : jobs) {
    if (!IsPackageName(job.package) || (!job.game.empty() && !IsGameFolder(job.game))) continue;
    out += Word(job.kind);
    out += kSeparator;
    out += job.package;
    out += kSeparator;
    out += std::to_string(job.identity.size);
    out += kSeparator;
    out += std::to_string(job.identity.lastWrite);
    if (!job.game.empty()) {
      out += kSeparator;
      out += job.game;
    }
    out += kLineBreak;
  }
  return out;
}

std::vector<Job> Parse(std::string_view input) {
  std::string_view rest = text::CutAtTerminator(input);
  std::vector<Job> jobs;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Job job;
    if (!ParseLine(line, job)) continue;
    bool duplicate = false;
    for (const Job& earlier : jobs) duplicate = duplicate || SameWork(earlier, job);
    if (!duplicate) jobs.push_back(std::move(job));
  }
  return jobs;
}

std::string_view StateOf(const std::vector<Job>& jobs, std::string_view game, std::string_view package) {
  for (const Job& job : jobs) {
    if (IsFor(job, package) && IsAt(job, game)) return StateWord(job.kind);
  }
  return {};
}

}  // namespace pending_jobs
