/*
 * Makes the system's wide file calls on paths given in the ANSI code page. The functions that take
 * a path send it through WidePath first, which widens it and, if it is absolute, normalises and
 * prefixes it. Failure shows only in the return value and nothing is logged here, so a caller that
 * wants the reason reads GetLastError straight afterwards.
 */
#include "base/file_system.h"

#include <vector>

namespace files {

std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  // The first call only measures. As the length is given, no terminator is counted or written; 0
  // means failure and yields an empty string.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view text, bool* lossless) {
  if (lossless) *lossless = true;
  if (text.empty()) return {};
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              lossless ? &usedDefault : nullptr);
  std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr,
                        lossless ? &usedDefault : nullptr);
  }
  // A failed conversion counts as lossy. Empty text never gets here and stays lossless.
  if (lossless) *lossless = n > 0 && !usedDefault;
  return narrow;
}

std::wstring WidePath(std::string_view path) {
  std::wstring wide = Widen(path);
  // Slashes are turned first because the tests below look for backslashes only: "C:/a" would
  // otherwise pass for a relative path.
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  // This form also begins with two backslashes, so it must be caught before the UNC test, which
  // would prefix it again.
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  std::wstring prefix;
  size_t start = 0;
  if (wide.size() >= 3 && wide[1] == L':' && wide[2] == L'\\') {
    prefix = L"\\\\?\\";
  } else if (wide.rfind(L"\\\\", 0) == 0) {
    prefix = L"\\\\?\\UNC\\";
    // The prefix stands in for the path's own two backslashes: "\\server\share\a" becomes
    // "\\?\UNC\server\share\a".
    start = 2;
  } else {
    return wide;
  }
  // GetFullPathNameW works on the text alone, at any length.
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  // The measuring call counts the terminator and the filling call does not, so a result that
  // reaches the buffer's size means the text did not fit. On failure the path is used without
  // being normalised.
  if (n == 0 || (n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr)) == 0 || n >= full.size()) {
    full = wide;
  } else {
    full.resize(n);
  }
  // "C:\" keeps its backslash; any other folder loses a trailing one.
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  return prefix + full.substr(start);
}

DWORD Attributes(std::string_view path) { return GetFileAttributesW(WidePath(path).c_str()); }

bool AttributesEx(std::string_view path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data) != FALSE;
}

uint64_t Size(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!AttributesEx(path, data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool SetAttributes(std::string_view path, DWORD attributes) {
  return SetFileAttributesW(WidePath(path).c_str(), attributes) != FALSE;
}

HANDLE Open(std::string_view path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

bool Move(std::string_view from, std::string_view to, DWORD flags) {
  return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), flags) != FALSE;
}

bool Delete(std::string_view path) { return DeleteFileW(WidePath(path).c_str()) != FALSE; }

namespace {

DWORD CALLBACK OnCopyProgress(LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD,
                              HANDLE, HANDLE, LPVOID data) {
  // `data` is the address of the caller's function object. It outlives the callbacks because
  // CopyFileExW returns only when the copy has ended.
  const auto& progress = *static_cast<const std::function<void(uint64_t, uint64_t)>*>(data);
  progress(static_cast<uint64_t>(done.QuadPart), static_cast<uint64_t>(total.QuadPart));
  return PROGRESS_CONTINUE;
}

}  // namespace

bool Copy(std::string_view from, std::string_view to, const std::function<void(uint64_t, uint64_t)>& progress) {
  // An empty std::function throws when called, so a copy without progress never installs the
  // callback.
  if (!progress) return CopyFileW(WidePath(from).c_str(), WidePath(to).c_str(), FALSE) != FALSE;
  return CopyFileExW(WidePath(from).c_str(), WidePath(to).c_str(), OnCopyProgress,
                     const_cast<std::function<void(uint64_t, uint64_t)>*>(&progress), nullptr, 0) != FALSE;
}

bool CreateFolder(std::string_view path) { return CreateDirectoryW(WidePath(path).c_str(), nullptr) != FALSE; }

bool RemoveFolder(std::string_view path) { return RemoveDirectoryW(WidePath(path).c_str()) != FALSE; }

}  // namespace files
