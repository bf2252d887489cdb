#include "base/diagnostic_text.h"

#include <cstdio>

#include "base/text.h"

namespace diagnostic_text {
namespace {

std::string Field(std::string_view value) {
  std::string out(value);
  // Byte by byte is right here: tab, CR and LF are never the second byte of
  // a GBK character.
  for (char& c : out) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

bool SameFolderName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size();) {
    size_t n = text::CharLength(a, at);
    if (n == 1 ? text::FoldAscii(a[at]) != text::FoldAscii(b[at]) : a.substr(at, n) != b.substr(at, n)) return false;
    at += n;
  }
  return true;
}

}  // namespace

std::string LogLine(const Time& time, std::string_view operation, std::string_view package,
                    std::string_view outcome, unsigned long error) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u", time.year, time.month, time.day, time.hour,
                time.minute, time.second);
  // Appended piece by piece (GCC 12 warns falsely about "literal" + string).
  std::string line = stamp;
  for (std::string_view field : {operation, package, outcome}) {
    line += '\t';
    line += Field(field);
  }
  if (error != 0) {
    line += "\t错误码 ";
    line += std::to_string(error);
  }
  line += "\r\n";
  return line;
}

std::string Capped(std::string_view log, size_t cap) {
  if (log.size() <= cap) return std::string(log);
  // The newer half of what may be kept, from the start of a line.
  size_t from = log.size() - cap / 2;
  size_t lineStart = log.find('\n', from);
  if (lineStart == std::string_view::npos) return {};
  return std::string(log.substr(lineStart + 1));
}

std::vector<std::string> LastLines(std::string_view log, size_t count) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string_view::npos) end = log.size();
    std::string_view line = log.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    start = end + 1;
  }
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
  return lines;
}

std::string MaskUserName(std::string_view path, const std::vector<std::string>& userNames) {
  auto isUser = [&userNames](std::string_view name) {
    for (const std::string& user : userNames) {
      if (!user.empty() && SameFolderName(name, user)) return true;
    }
    return false;
  };
  std::string out;
  size_t start = 0;
  // Folder names end at a backslash that stands on a character boundary.
  for (size_t at = 0; at <= path.size();) {
    bool end = at == path.size() || (path[at] == '\\' && (at == 0 || text::CharLength(path, at) == 1));
    if (!end) {
      at += text::CharLength(path, at);
      continue;
    }
    std::string_view name = path.substr(start, at - start);
    out += isUser(name) ? std::string("<用户名>") : std::string(name);
    if (at < path.size()) out += '\\';
    start = at + 1;
    ++at;
  }
  return out;
}

}  // namespace diagnostic_text
