#include "base/settings.h"

#include <windows.h>

#include <vector>

#include "base/file_system.h"
#include "base/program_paths.h"
#include "base/win_handles.h"

namespace settings {
namespace {

constexpr DWORD kReadBufferSize = 10240;

// The profile functions rewrite a file in place: truncated, then written.
// A read in between finds it empty or cut short, and the list would show
// every package's hero as unknown, and the tray's 切换皮肤 nothing, until
// its next refresh. The program's readers and writers of its INI files take
// turns; a writer holds the lock for one small file's write.
SRWLOCK g_profiles = SRWLOCK_INIT;

class SharedHold {
 public:
  SharedHold() { AcquireSRWLockShared(&g_profiles); }
  ~SharedHold() { ReleaseSRWLockShared(&g_profiles); }
  SharedHold(const SharedHold&) = delete;
  SharedHold& operator=(const SharedHold&) = delete;
};

class ExclusiveHold {
 public:
  ExclusiveHold() { AcquireSRWLockExclusive(&g_profiles); }
  ~ExclusiveHold() { ReleaseSRWLockExclusive(&g_profiles); }
  ExclusiveHold(const ExclusiveHold&) = delete;
  ExclusiveHold& operator=(const ExclusiveHold&) = delete;
};

std::string_view SkipLeadingBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return s.substr(i);
}

}  // namespace

ini::Snapshot ReadSnapshot(std::string_view file) {
  std::string f(SkipLeadingBlanks(file));
  if (f.empty()) return {};
  SharedHold hold;
  win::UniqueFile opened(files::Open(f, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
  if (!opened) return {};
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(opened.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return ini::Snapshot(bytes);
}

std::string ReadFrom(const ini::Snapshot& snapshot, std::string_view section, std::string_view key,
                     std::string_view fallback) {
  section = SkipLeadingBlanks(section);
  key = SkipLeadingBlanks(key);
  if (section.empty() || key.empty()) return {};
  std::string value = snapshot.Find(section, key).value_or(std::string(fallback));
  if (value.size() > kReadBufferSize - 1) value.resize(kReadBufferSize - 1);
  return value;
}

std::string ConfigFolder() { return paths::ProgramFolder() + "\\Config"; }
std::string SettingsFile() { return ConfigFolder() + "\\配置.ini"; }
std::string HeroNameFile() { return ConfigFolder() + "\\英雄名.ini"; }

// Through the wide profile functions: they take a program folder of any
// length (files::WidePath), and the file is written in the ANSI code page
// as before.
std::string Read(std::string_view file, std::string_view section, std::string_view key, std::string_view fallback) {
  std::string f(SkipLeadingBlanks(file));
  std::string s(SkipLeadingBlanks(section));
  std::string k(SkipLeadingBlanks(key));
  if (f.empty() || s.empty() || k.empty()) return {};
  std::vector<wchar_t> buffer(kReadBufferSize, L'\0');
  SharedHold hold;
  DWORD n = GetPrivateProfileStringW(files::Widen(s).c_str(), files::Widen(k).c_str(), files::Widen(fallback).c_str(),
                                     buffer.data(), kReadBufferSize, files::WidePath(f).c_str());
  std::string value = files::Narrow(std::wstring_view(buffer.data(), n));
  if (value.size() > kReadBufferSize - 1) value.resize(kReadBufferSize - 1);
  return value;
}

bool Write(std::string_view file, std::string_view section, std::string_view key, std::string_view value) {
  ExclusiveHold hold;
  return WritePrivateProfileStringW(files::Widen(section).c_str(), files::Widen(key).c_str(), files::Widen(value).c_str(),
                                    files::WidePath(file).c_str()) != FALSE;
}

std::vector<std::string> Sections(std::string_view file) {
  // The names come back joined by zeros, cut at the buffer's end: grow it
  // until they fit.
  for (DWORD size = 4096;; size *= 4) {
    std::vector<wchar_t> buffer(size, L'\0');
    SharedHold hold;
    DWORD n = GetPrivateProfileSectionNamesW(buffer.data(), size, files::WidePath(file).c_str());
    if (n + 2 >= size && size < (1u << 24)) continue;
    std::vector<std::string> names;
    for (const wchar_t* at = buffer.data(); *at; at += wcslen(at) + 1) names.push_back(files::Narrow(at));
    return names;
  }
}

bool RemoveSection(std::string_view file, std::string_view section) {
  ExclusiveHold hold;
  return WritePrivateProfileStringW(files::Widen(section).c_str(), nullptr, nullptr, files::WidePath(file).c_str()) !=
         FALSE;
}

std::string ReadGameFolder() { return Read(SettingsFile(), kGameFolderSection, kKey); }
bool WriteGameFolder(std::string_view folder) { return Write(SettingsFile(), kGameFolderSection, kKey, folder); }
std::string ReadVersion() { return Read(SettingsFile(), kVersionSection, kKey); }
bool WriteVersion(std::string_view version) { return Write(SettingsFile(), kVersionSection, kKey, version); }

}  // namespace settings
