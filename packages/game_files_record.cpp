#include "packages/game_files_record.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "base/text.h"
#include "packages/pending_job_text.h"

namespace game_files {
namespace {

constexpr char kSeparator = '\t';
constexpr std::string_view kLineBreak = "\r\n";
// The longest path Windows' wide file calls take, in characters; a GBK path
// of that many characters is at most twice as many bytes, and no path
// below Game\DATA comes near it.
constexpr size_t kMaxPathBytes = 32767;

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

// A game folder as the first line can hold it: something, and no control
// byte (a line break in it would make a second line).
bool IsGameLine(std::string_view game) {
  if (game.empty()) return false;
  for (char c : game) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// The folder without a final "\" that is a character of its own (not the
// second byte of a double-byte one).
std::string_view WithoutFinalSeparator(std::string_view folder) {
  size_t last = std::string_view::npos;
  for (size_t at = 0; at < folder.size(); at += text::CharLength(folder, at)) last = at;
  if (last != std::string_view::npos && last + 1 == folder.size() && folder[last] == '\\') folder.remove_suffix(1);
  return folder;
}

// Whether `path` lies below `folder` (a record path, or empty for all).
// The first folder.size() bytes of `path` match `folder` only when they
// start and end on the same character boundaries, so the byte after them
// is a character of its own.
bool IsBelow(std::string_view path, std::string_view folder) {
  if (folder.empty()) return true;
  return path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
         SamePath(path.substr(0, folder.size()), folder);
}

}  // namespace

bool IsRecordPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathBytes) return false;
  size_t start = 0;
  for (size_t at = 0; at <= path.size();) {
    if (at == path.size() || path[at] == '\\') {
      // A file name Windows allows, which also refuses empty, "." and ".."
      // components and every byte that would make the path absolute or
      // name a drive or stream.
      if (!pending_jobs::IsPackageName(path.substr(start, at - start))) return false;
      start = at + 1;
      ++at;
      continue;
    }
    at += text::CharLength(path, at);
  }
  return true;
}

int ComparePaths(std::string_view a, std::string_view b) {
  // Equal up to `at`, so both are on a character boundary there; the fold
  // leaves lead bytes alone, so a lead byte in one is a lead byte in both.
  size_t n = std::min(a.size(), b.size());
  for (size_t at = 0; at < n; ++at) {
    unsigned char x = static_cast<unsigned char>(text::FoldAscii(a[at]));
    unsigned char y = static_cast<unsigned char>(text::FoldAscii(b[at]));
    if (x != y) return x < y ? -1 : 1;
    if (text::IsLeadByte(x) && at + 1 < n) {
      // The second byte of the character compares as it is.
      ++at;
      x = static_cast<unsigned char>(a[at]);
      y = static_cast<unsigned char>(b[at]);
      if (x != y) return x < y ? -1 : 1;
    }
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool Record::IsFor(std::string_view game) const {
  return SamePath(WithoutFinalSeparator(game_), WithoutFinalSeparator(game));
}

size_t Record::LowerBound(std::string_view path) const {
  size_t low = 0, high = files_.size();
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    if (ComparePaths(Path(mid), path) < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

std::optional<FileState> Record::Find(std::string_view path) const {
  size_t at = LowerBound(path);
  if (at < files_.size() && SamePath(Path(at), path)) return files_[at].state;
  return std::nullopt;
}

bool Record::operator==(const Record& other) const {
  if (game_ != other.game_ || files_.size() != other.files_.size()) return false;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (Path(i) != other.Path(i) || State(i) != other.State(i)) return false;
  }
  return true;
}

Builder::Builder(std::string game) { record_.game_ = std::move(game); }

void Builder::Reserve(size_t files, size_t pathBytes) {
  record_.files_.reserve(files);
  record_.paths_.reserve(pathBytes);
}

bool Builder::Add(std::string_view path, FileState state) {
  if (!IsRecordPath(path)) return false;
  Record::File file;
  file.pathOffset = static_cast<uint32_t>(record_.paths_.size());
  file.pathLength = static_cast<uint32_t>(path.size());
  file.state = state;
  record_.paths_.append(path);
  record_.files_.push_back(file);
  return true;
}

Record Builder::Finish() {
  Record done = std::move(record_);
  record_ = Record();
  record_.game_ = done.game_;
  // A walk of NTFS lists a folder in about this order already, and a record
  // read back is in it: sorting is the exception.
  bool ordered = true;
  for (size_t i = 1; i < done.files_.size() && ordered; ++i) {
    ordered = ComparePaths(done.Path(i - 1), done.Path(i)) < 0;
  }
  if (ordered) return done;

  std::vector<uint32_t> order(done.files_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return ComparePaths(done.Path(a), done.Path(b)) < 0; });
  Record sorted;
  sorted.game_ = std::move(done.game_);
  sorted.files_.reserve(done.files_.size());
  sorted.paths_.reserve(done.paths_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    std::string_view path = done.Path(order[i]);
    // Stable: of one path in several spellings the first added comes first.
    if (i > 0 && SamePath(done.Path(order[i - 1]), path)) continue;
    Record::File file = done.files_[order[i]];
    file.pathOffset = static_cast<uint32_t>(sorted.paths_.size());
    sorted.paths_.append(path);
    sorted.files_.push_back(file);
  }
  return sorted;
}

std::string Serialize(const Record& record) {
  std::string out;
  out.reserve(kGameLinePrefix.size() + record.Game().size() + 2 + record.Size() * 48);
  out += kGameLinePrefix;
  out += record.Game();
  out += kLineBreak;
  char number[24];
  auto appendNumber = [&](uint64_t value) {
    auto result = std::to_chars(number, number + sizeof number, value);
    out.append(number, result.ptr);
  };
  for (size_t i = 0; i < record.Size(); ++i) {
    if (!IsRecordPath(record.Path(i))) continue;
    out += record.Path(i);
    out += kSeparator;
    appendNumber(record.State(i).size);
    out += kSeparator;
    appendNumber(record.State(i).lastWrite);
    out += kLineBreak;
  }
  return out;
}

std::optional<Record> Parse(std::string_view input) {
  std::string_view rest = text::CutAtTerminator(input);
  auto nextLine = [&rest](std::string_view& line) {
    size_t end = rest.find('\n');
    if (end == std::string_view::npos && rest.empty()) return false;
    line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  };
  std::string_view line;
  if (!nextLine(line) || !text::StartsWith(line, kGameLinePrefix)) return std::nullopt;
  std::string_view game = line.substr(kGameLinePrefix.size());
  if (!IsGameLine(game)) return std::nullopt;

  Builder builder{std::string(game)};
  builder.Reserve(static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1, rest.size());
  while (nextLine(line)) {
    size_t firstTab = line.find(kSeparator);
    if (firstTab == std::string_view::npos) continue;
    size_t secondTab = line.find(kSeparator, firstTab + 1);
    if (secondTab == std::string_view::npos || line.find(kSeparator, secondTab + 1) != std::string_view::npos) continue;
    FileState state;
    if (!ParseNumber(line.substr(firstTab + 1, secondTab - firstTab - 1), state.size) ||
        !ParseNumber(line.substr(secondTab + 1), state.lastWrite)) {
      continue;
    }
    builder.Add(line.substr(0, firstTab), state);
  }
  return builder.Finish();
}

Difference Diff(const Record& before, const Record& after) {
  Difference diff;
  size_t i = 0, j = 0;
  while (i < before.Size() || j < after.Size()) {
    int order = i == before.Size() ? 1 : j == after.Size() ? -1 : ComparePaths(before.Path(i), after.Path(j));
    if (order < 0) {
      diff.removed.emplace_back(before.Path(i++));
    } else if (order > 0) {
      diff.added.emplace_back(after.Path(j++));
    } else {
      if (before.State(i) != after.State(j)) diff.changed.emplace_back(after.Path(j));
      ++i;
      ++j;
    }
  }
  return diff;
}

bool ReplaceBelow(Record& record, std::string_view folder, const Record& walk) {
  if (!folder.empty() && !IsRecordPath(folder)) return false;
  // What lies below one folder is one run of the order: every path that
  // starts with the folder and a separator, and nothing else between them.
  auto runBelow = [folder](const Record& r) {
    size_t first = 0;
    if (!folder.empty()) first = r.LowerBound(std::string(folder) + '\\');
    size_t last = first;
    while (last < r.Size() && IsBelow(r.Path(last), folder)) ++last;
    return std::pair<size_t, size_t>(first, last);
  };
  auto [from, to] = runBelow(record);
  auto [walkFrom, walkTo] = runBelow(walk);

  Record result;
  result.game_ = record.game_;
  result.files_.reserve(record.Size() - (to - from) + (walkTo - walkFrom));
  result.paths_.reserve(record.paths_.size());
  auto take = [&result](const Record& r, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
      Record::File file = r.files_[i];
      file.pathOffset = static_cast<uint32_t>(result.paths_.size());
      result.paths_.append(r.Path(i));
      result.files_.push_back(file);
    }
  };
  take(record, 0, from);
  take(walk, walkFrom, walkTo);
  take(record, to, record.Size());
  record = std::move(result);
  return true;
}

bool SetFile(Record& record, std::string_view path, std::optional<FileState> state) {
  if (!IsRecordPath(path)) return false;
  const size_t at = record.LowerBound(path);
  const bool there = at < record.Size() && SamePath(record.Path(at), path);
  if (there && state) {
    record.files_[at].state = *state;
    return true;
  }
  if (!there && !state) return true;
  Record result;
  result.game_ = record.game_;
  result.files_.reserve(record.Size() + 1);
  result.paths_.reserve(record.paths_.size() + path.size());
  auto take = [&result](std::string_view p, const FileState& s) {
    result.files_.push_back(Record::File{static_cast<uint32_t>(result.paths_.size()), static_cast<uint32_t>(p.size()), s});
    result.paths_.append(p);
  };
  for (size_t i = 0; i < at; ++i) take(record.Path(i), record.State(i));
  if (state) take(path, *state);
  for (size_t i = there ? at + 1 : at; i < record.Size(); ++i) take(record.Path(i), record.State(i));
  record = std::move(result);
  return true;
}

}  // namespace game_files
