// Stands in for the viewer or browser that the shell's "open" would start:
// appends its first argument as one line to the file named by
// MUMIAN_SHELL_LOG and ends.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  char log[MAX_PATH * 2] = {};
  if (!GetEnvironmentVariableA("MUMIAN_SHELL_LOG", log, sizeof log)) return 1;
  std::string line = argc > 1 ? argv[1] : "";
  line += "\r\n";
  HANDLE f = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD wrote = 0;
  WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
  CloseHandle(f);
  return 0;
}
