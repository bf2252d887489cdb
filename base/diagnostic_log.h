// The diagnostics log, Config\日志.txt: one line per operation (the local
// time, the operation, its package, what came of it, and the Windows error
// code where one is known), in GBK, kept under kCapBytes by dropping its
// older half. It never holds a password or a mail's text: only what the
// lines above name. For support: "复制诊断信息" copies its last lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace diagnostic_log {

inline constexpr size_t kCapBytes = 256 * 1024;

// Where the log goes; empty (the start) writes nothing.
void SetFile(std::string path);

// Appends one line. Any thread; lines of two threads never mix.
void Write(std::string_view operation, std::string_view package, std::string_view outcome,
           unsigned long error = 0);

// The last `count` lines, oldest first.
std::vector<std::string> LastLines(size_t count);

// A Windows error code met by the operation running on this thread (the
// first one noted since the last Take), for its log line: the low-level
// file calls note theirs where they fail.
void NoteError(unsigned long error);
unsigned long TakeNotedError();

}  // namespace diagnostic_log
