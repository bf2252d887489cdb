// File helpers for tests, and a fresh temporary folder per test.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace test_support {

// A fresh folder under the temporary folder (or at the root of `drive`,
// "D:\\"), removed afterwards.
class TempFolder {
 public:
  TempFolder();
  explicit TempFolder(std::string_view drive);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

 private:
  std::string path_;
};

bool WriteBytes(const std::string& path, std::string_view bytes);
// Opens a file for reading with no sharing at all, as the game holds its
// archives: nobody else may open it until the handle is closed. Waits out a
// moment when another has it open (the program under test reads it now and
// then). INVALID_HANDLE_VALUE when it cannot be held.
HANDLE HoldAlone(const std::string& path);
std::optional<std::string> ReadFileBytes(const std::string& path);
std::string ReadBytes(const std::string& path);  // empty when missing
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
bool MakeFolders(const std::string& path);
void RemoveTree(const std::string& path);
// The test sessions' second drive, "D:\\": another file system than C:
// (scripts/wine-session.sh), so that a rename between the two fails as
// between two disks.
inline constexpr const char* kSecondDrive = "D:\\";
// Whether a file cannot be renamed from folder `a` into folder `b` (they lie
// on different volumes), tried with a file of its own.
bool OnDifferentVolumes(const std::string& a, const std::string& b);

// No Recycle Bin, as on a drive without one. Wine keeps the bin as the
// desktop's trash, $XDG_DATA_HOME/Trash, and reads that variable (a Linux
// path) when a process starts: below /dev/null, a device and not a
// folder, no trash can ever be made, on any machine.
inline constexpr const char* kNoRecycleBinDataHome = "/dev/null/mumian-no-recycle-bin";
// Whether this process was started without a bin by RunThisTestWithoutRecycleBin.
bool StartedWithoutRecycleBin();
// Runs the current GoogleTest test again in a process of its own, started
// without a bin (its output goes where this process's goes); that run's
// exit code.
int RunThisTestWithoutRecycleBin();

// "/work/x" -> "Z:\work\x"; Windows paths pass unchanged.
std::string ToWindowsPath(std::string_view path);

}  // namespace test_support
