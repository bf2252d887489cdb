/*
 * Gives tests their file operations, temporary folders and a way to run a test again without a
 * Recycle Bin. Most helpers go through the program's own `files` functions, and those that open
 * files for writing or holding wait out sharing violations. TempFolder clears its path with
 * RemoveTree both before use and at the end. The rerun passes its settings to the child through
 * environment variables, which it changes in this process only around the start.
 */
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <atomic>

#include "base/file_system.h"
#include "base/folder_listing.h"
#include "tests/support/child_process.h"

namespace test_support {
namespace {
// Tells apart the folders made by one process; the process id in the name tells apart processes
// running side by side.
std::atomic<int> g_counter{0};
}

TempFolder::TempFolder() {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  // A Chinese name on purpose: every path the program handles is GBK.
  path_ = std::string(temp) + "木棉测试-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(g_counter++);
  // An ended process with the same id may have left a folder of this name behind.
  RemoveTree(path_);
  files::CreateFolder(path_);
}

TempFolder::TempFolder(std::string_view drive) {
  path_ = std::string(drive) + "木棉测试-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(g_counter++);
  RemoveTree(path_);
  files::CreateFolder(path_);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

bool OnDifferentVolumes(const std::string& a, const std::string& b) {
  const std::string from = a + "\\volume-probe-" + std::to_string(GetCurrentProcessId());
  const std::string to = b + "\\volume-probe-" + std::to_string(GetCurrentProcessId());
  if (!WriteBytes(from, "probe")) return false;
  const bool moved = files::Move(from, to, 0);
  // Read before the deletes below, which can change the last error. Both names are deleted because
  // the probe lies in `a` or `b` depending on whether the move worked.
  const DWORD error = GetLastError();
  files::Delete(from);
  files::Delete(to);
  return !moved && error == ERROR_NOT_SAME_DEVICE;
}

bool WriteBytes(const std::string& path, std::string_view bytes) {
  // As an editor saves: others may go on reading. A program that has the
  // file open that moment (the program under test reading the list) makes
  // the open fail with a sharing violation for a few milliseconds.
  HANDLE f = INVALID_HANDLE_VALUE;
  // Up to 100 tries 50 ms apart, about five seconds. Any error other than a sharing violation ends
  // the loop at once.
  for (int tries = 0; tries < 100; ++tries) {
    f = files::Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
    if (f != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(50);
  }
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  // CREATE_ALWAYS has already emptied the file, so empty content needs no write.
  bool ok = bytes.empty() || (WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
                              wrote == bytes.size());
  CloseHandle(f);
  return ok;
}

HANDLE HoldAlone(const std::string& path) {
  HANDLE f = INVALID_HANDLE_VALUE;
  for (int tries = 0; tries < 100; ++tries) {
    f = files::Open(path, GENERIC_READ, 0, OPEN_EXISTING);
    if (f != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(50);
  }
  return f;
}

// A missing file and an empty one look the same here; ReadFileBytes tells them apart.
std::string ReadBytes(const std::string& path) { return ReadFileBytes(path).value_or(""); }

std::optional<std::string> ReadFileBytes(const std::string& path) {
  // Full sharing lets the read succeed while another handle is open for writing or deleting,
  // provided that handle shares reading.
  HANDLE f = files::Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (f == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string out;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  CloseHandle(f);
  return out;
}

void RemoveTree(const std::string& path) {
  files::FolderListing listing(path + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    std::string child = path + "\\" + e.name;
    // A read-only file cannot be deleted, so the attributes are reset first. Children go before
    // their folder, since only an empty folder can be removed.
    files::SetAttributes(child, FILE_ATTRIBUTE_NORMAL);
    if (e.IsFolder()) {
      RemoveTree(child);
    } else {
      files::Delete(child);
    }
  }
  files::RemoveFolder(path);
}

bool FileExists(const std::string& path) {
  DWORD a = files::Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD a = files::Attributes(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, the folder bit too, so without the first check a
  // missing path would pass as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolders(const std::string& path) {
  if (FolderExists(path)) return true;
  // Test paths hold no GBK character whose second byte is a backslash.
  size_t cut = path.find_last_of('\\');
  // Parents come first: "C:\a\b" cuts at 4 and makes "C:\a", whose own cut at 2 stops the
  // recursion before the bare drive.
  if (cut != std::string::npos && cut > 2) MakeFolders(path.substr(0, cut));
  files::CreateFolder(path);
  // Judged by the result, so a folder that another process made in the meantime counts as success.
  return FolderExists(path);
}

std::string ToWindowsPath(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out[0] == '/') out = "Z:" + out;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

namespace {
constexpr const char* kWithoutBinMarker = "MUMIAN_TEST_WITHOUT_RECYCLE_BIN";
}  // namespace

// With no buffer the call returns the size needed, terminator included: 2 for the marker "1", 0
// when it is not set.
bool StartedWithoutRecycleBin() { return GetEnvironmentVariableA(kWithoutBinMarker, nullptr, 0) > 0; }

int RunThisTestWithoutRecycleBin() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return -1;
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string commandLine = "\"" + std::string(self) + "\" --gtest_filter=" + test->test_suite_name() + "." + test->name();
  // The child's environment: this one's, with the bin's folder where none
  // can be, and the marker.
  char saved[4096] = {};
  const bool hadDataHome = GetEnvironmentVariableA("XDG_DATA_HOME", saved, sizeof saved) > 0;
  // StartChild passes no environment block, so the child inherits this process's variables as they
  // are at the start. They are put back right after it, before the wait; a null value removes a
  // variable.
  SetEnvironmentVariableA("XDG_DATA_HOME", kNoRecycleBinDataHome);
  SetEnvironmentVariableA(kWithoutBinMarker, "1");
  PROCESS_INFORMATION pi = {};
  const bool started = StartChild(self, commandLine, 0, TRUE, nullptr, &pi);
  SetEnvironmentVariableA("XDG_DATA_HOME", hadDataHome ? saved : nullptr);
  SetEnvironmentVariableA(kWithoutBinMarker, nullptr);
  if (!started) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

}  // namespace test_support
