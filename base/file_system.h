// The file-system calls the program makes, on paths in code page 936 of any
// length. The ANSI API stops at MAX_PATH (260 characters), and a package's
// entries below a deep program or game folder easily pass it; these go
// through the wide API with the "\\?\" form of an absolute path instead,
// which has no such limit. Every file and folder call of the program goes
// through here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace files {

// The path as the wide API takes it: converted from the ANSI code page, and
// an absolute path (drive or UNC) made whole first ("/" as "\", "." and
// ".." resolved, repeated and trailing separators dropped: the "\\?\" form
// takes a path exactly as written), then put in the "\\?\" form. A relative
// path stays relative.
std::wstring WidePath(std::string_view path);

// Wide text to the ANSI code page; `lossless` (when given) says whether
// every character could be held.
std::string Narrow(std::wstring_view text, bool* lossless = nullptr);
std::wstring Widen(std::string_view text);

// INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD Attributes(std::string_view path);
bool AttributesEx(std::string_view path, WIN32_FILE_ATTRIBUTE_DATA& data);
bool SetAttributes(std::string_view path, DWORD attributes);
// The size of a file in bytes; 0 when there is none.
uint64_t Size(std::string_view path);

// CreateFile: INVALID_HANDLE_VALUE on failure.
HANDLE Open(std::string_view path, DWORD access, DWORD share, DWORD disposition,
            DWORD flags = FILE_ATTRIBUTE_NORMAL);

bool Move(std::string_view from, std::string_view to, DWORD flags);
bool Delete(std::string_view path);
// Replaces `to`; `progress`, when given, hears the bytes copied so far and
// the file's size as the copy goes.
bool Copy(std::string_view from, std::string_view to,
          const std::function<void(uint64_t done, uint64_t total)>& progress = {});
bool CreateFolder(std::string_view path);
bool RemoveFolder(std::string_view path);  // an empty one

}  // namespace files
