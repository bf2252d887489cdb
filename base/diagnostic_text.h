// The text of the diagnostics log (Config\日志.txt) and of the diagnostics a
// player copies for support: one line per operation, the log kept small,
// and the player's own name kept out of what they paste into a forum post.
// Pure text rules; base/diagnostic_log.h writes the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace diagnostic_text {

struct Time {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "2026-12-16 09:33:12\t删除皮肤\ta.zip\t完成" and, when `error` is not 0,
// "\t错误码 32"; ended by CR LF. Tabs and line breaks inside a field become
// spaces, so that one operation is always one line.
std::string LogLine(const Time& time, std::string_view operation, std::string_view package,
                    std::string_view outcome, unsigned long error = 0);

// The log kept under `cap` bytes: when longer, its older half goes, cut at
// a line boundary, so that what is left is whole lines, newest last.
std::string Capped(std::string_view log, size_t cap);

// The last `count` lines of a log (without their line breaks).
std::vector<std::string> LastLines(std::string_view log, size_t count);

// `path` with every folder named one of `userNames` (letters compared
// without case, whole folder names only) shown as "<用户名>": the user's
// profile folder names the player, and the text is meant to be pasted in
// public. The names are the profile folder's own and its 8.3 short form
// ("ZHANGS~1"), which a path stored short (a registry value, a program that
// asked for the short form) holds in its place; empty ones are passed over.
std::string MaskUserName(std::string_view path, const std::vector<std::string>& userNames);

}  // namespace diagnostic_text
