/*
 * Starts a child process for a test and repeats the start after the one error that counts as
 * passing, with a growing pause between tries.
 */
#include "tests/support/child_process.h"

namespace test_support {

bool StartChild(const char* application, const std::string& commandLine, DWORD flags, BOOL inheritHandles,
                const char* currentFolder, PROCESS_INFORMATION* out) {
  constexpr int kTries = 4;
  for (int attempt = 1;; ++attempt) {
    std::string line = commandLine;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    *out = {};
    if (CreateProcessA(application, line.data(), nullptr, nullptr, inheritHandles, flags, nullptr, currentFolder, &si,
                       out)) {
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == kTries) {
      SetLastError(error);
      return false;
    }
    // Pauses of 200, 400 and 600 ms; the fourth failure returns above without sleeping.
    Sleep(200 * attempt);
  }
}

}  // namespace test_support
