/*
 * Builds the batch text that waits, starts the program and deletes the script, along with the
 * command line that runs it. A second pair of functions writes and reads the process id and
 * creation time passed to the new program as an argument. The id alone would not do, because
 * Windows reuses ids.
 */
#include "desktop/restart_script.h"

#include "base/text.h"

namespace restart_script {
namespace {

constexpr std::string_view kTemplate =
    "@echo off \r\n"
    "@ping 127.0.0.1 -n 秒数 >nul\r\n"
    "start \"\" \"<文件名>\"\r\n"
    "del Restart.bat";

std::string ReplaceFirst(std::string_view text, std::string_view from, std::string_view to) {
  int at = text::Find(text, from);
  if (at == -1) return std::string(text);
  std::string out(text.substr(0, static_cast<size_t>(at - 1)));
  out += to;
  out += text.substr(static_cast<size_t>(at - 1) + from.size());
  return out;
}

}  // namespace

std::string Build(std::string_view exeName, int seconds, std::string_view arguments) {
  std::string start = "\"";
  // In a batch file a single percent sign starts a variable, so those in the name are doubled. The
  // arguments go in as given.
  start += text::ReplaceAll(exeName, "%", "%%");
  start += '"';
  if (!arguments.empty()) {
    start += ' ';
    start += arguments;
  }
  std::string script = ReplaceFirst(kTemplate, "\"<文件名>\"", start);
  // The placeholder for the seconds stands before the name in the template, so replacing the first
  // match cannot hit the same characters inside a file name.
  return ReplaceFirst(script, "秒数", std::to_string(seconds));
}

std::string HandOverArguments(const HandOver& handOver) {
  return std::string(kWaitSwitch) + " " + std::to_string(handOver.processId) + ":" +
         std::to_string(handOver.creationTime);
}

std::optional<HandOver> ParseHandOver(std::string_view commandLine) {
  size_t at = commandLine.find(kWaitSwitch);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = commandLine.substr(at + kWaitSwitch.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  HandOver handOver;
  auto number = [&](unsigned long long& out, unsigned long long limit) {
    if (rest.empty() || rest.front() < '0' || rest.front() > '9') return false;
    out = 0;
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
      unsigned digit = static_cast<unsigned>(rest.front() - '0');
      // Refuses before the multiplication can pass the limit: with limit 4294967295 and 429496729
      // read so far, digit 5 is accepted and 6 refused.
      if (out > (limit - digit) / 10) return false;
      out = out * 10 + digit;
      rest.remove_prefix(1);
    }
    return true;
  };
  unsigned long long id = 0;
  if (!number(id, 0xFFFFFFFFull) || rest.empty() || rest.front() != ':') return std::nullopt;
  rest.remove_prefix(1);
  if (!number(handOver.creationTime, ~0ull)) return std::nullopt;
  handOver.processId = static_cast<unsigned long>(id);
  return handOver;
}

std::string CommandLine(std::string_view batchPath) {
  // With /s, cmd strips only the outermost quotes, leaving the path in its own pair so that spaces
  // survive. /v:off keeps exclamation marks literal, and /d skips AutoRun commands.
  return "cmd.exe /d /v:off /s /c \"\"" + std::string(batchPath) + "\"\"";
}

}  // namespace restart_script
