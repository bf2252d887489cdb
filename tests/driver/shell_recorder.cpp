// Stands in for the viewer or browser that the shell's "open" would start:
// appends its first argument as one line to the file named by
// MUMIAN_SHELL_LOG and ends. The log path is read as UTF-16: Wine hands a
// console program's ANSI environment over cut short when it holds Chinese.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  wchar_t log[MAX_PATH * 2] = {};
  if (!GetEnvironmentVariableW(L"MUMIAN_SHELL_LOG", log, MAX_PATH * 2)) return 1;
  std::string line = argc > 1 ? argv[1] : "";
  line += "\r\n";
  HANDLE f = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD wrote = 0;
  WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
  CloseHandle(f);
  return 0;
}
