// Starting a child process from a test.
#pragma once

#include <windows.h>

#include <string>

namespace test_support {

// CreateProcessA, tried again when the child died while Wine was still
// setting it up. Wine reports that as ERROR_INTERNAL_ERROR (the new process
// never reached its first instruction: its loader could not reserve its
// address space, or the host was short of memory for a moment). It is a
// fault of the machine, never of the code under test, and seen once in a few
// thousand starts on a busy machine; a test that starts hundreds of
// children would fail on it now and then. Any other failure is returned at
// once. `commandLine` is copied for each try (CreateProcess may write to it).
bool StartChild(const char* application, const std::string& commandLine, DWORD flags, BOOL inheritHandles,
                const char* currentFolder, PROCESS_INFORMATION* out);

}  // namespace test_support
