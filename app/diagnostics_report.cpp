#include "app/diagnostics_report.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "base/diagnostic_log.h"
#include "base/diagnostic_text.h"
#include "base/file_system.h"
#include "base/program_paths.h"
#include "base/version.h"

namespace diagnostics_report {
namespace {

std::atomic<int> g_packages{0}, g_mounted{0}, g_inConflict{0};

// The version Windows really is: GetVersionEx answers what the manifest
// declares, RtlGetVersion does not.
std::string WindowsVersion() {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  auto get = ntdll ? reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                   : nullptr;
  if (!get || get(&info) != 0) return "未知";
  char text[64];
  std::snprintf(text, sizeof text, "%lu.%lu.%lu", info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
  return text;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi;
}

// The last folder name of a path.
std::string LastName(std::wstring path) {
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  size_t slash = path.find_last_of(L'\\');
  return files::Narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// The profile folder's own name (C:\Users\<this>), which usually is the
// player's name, and its 8.3 short form as the system gives it (Windows
// makes "ZHANGS~1"; Wine hashes, and writes "_" for Chinese characters):
// a path stored short holds that instead.
std::vector<std::string> ProfileNames() {
  wchar_t profile[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::vector<std::string> names{LastName(std::wstring(profile, n))};
  wchar_t shortPath[MAX_PATH] = {};
  DWORD s = GetShortPathNameW(profile, shortPath, MAX_PATH);
  if (s > 0 && s < MAX_PATH) names.push_back(LastName(std::wstring(shortPath, s)));
  return names;
}

}  // namespace

void SetCounts(const Counts& counts) {
  g_packages = counts.packages;
  g_mounted = counts.mounted;
  g_inConflict = counts.inConflict;
}

std::string Text() {
  std::string text = std::string(kHeader) + "\r\n";
  text += "版本：" + std::string(product::kVersion) + (sizeof(void*) == 8 ? "（64 位）" : "（32 位）") + "\r\n";
  text += "Windows：" + WindowsVersion() + "\r\n";
  text += "ANSI 代码页：" + std::to_string(GetACP()) + "\r\n";
  text += "DPI：" + std::to_string(ScreenDpi()) + "\r\n";
  const std::vector<std::string> profileNames = ProfileNames();
  std::string game = paths::GameFolder();
  text += "游戏路径：" +
          (game.empty() ? std::string("（未设置）") : diagnostic_text::MaskUserName(game, profileNames)) + "\r\n";
  text += "皮肤包：" + std::to_string(g_packages.load()) + " 个，挂载 " + std::to_string(g_mounted.load()) + " 个，冲突 " +
          std::to_string(g_inConflict.load()) + " 个\r\n";
  text += "最近的操作记录：\r\n";
  for (const std::string& line : diagnostic_log::LastLines(50)) {
    text += diagnostic_text::MaskUserName(line, profileNames) + "\r\n";
  }
  return text;
}

}  // namespace diagnostics_report
