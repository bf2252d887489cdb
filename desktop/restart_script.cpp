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

std::string Build(std::string_view exeName, int seconds) {
  std::string name = text::ReplaceAll(exeName, "%", "%%");
  std::string script = ReplaceFirst(kTemplate, "<文件名>", name);
  return ReplaceFirst(script, "秒数", std::to_string(seconds));
}

std::string CommandLine(std::string_view batchPath) {
  return "cmd.exe /d /v:off /s /c \"\"" + std::string(batchPath) + "\"\"";
}

}  // namespace restart_script
