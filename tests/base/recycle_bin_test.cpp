// Deleting into the Recycle Bin: the file lands in the bin (under Wine, the
// desktop's trash folder the test session points into the build tree), a
// path past MAX_PATH goes by its short form, and where there is no bin the
// file stays where it was instead of being deleted for good. (A file the
// shell finds in use is not tested here: Wine's shell then asks in a box of
// its own whether to delete it for good, which is its form of the same
// question; the program opens a package for deleting before it gets there.)
#include "base/recycle_bin.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/file_system.h"
#include "base/folder_ops.h"
#include "tests/support/files.h"

namespace {

using recycle_bin::Result;
using test_support::ReadBytes;
using test_support::TempFolder;

// Wine keeps the bin as the desktop's trash: $XDG_DATA_HOME/Trash.
std::string TrashedFile(const std::string& name) {
  char home[MAX_PATH] = {};
  if (GetEnvironmentVariableA("XDG_DATA_HOME", home, sizeof home) == 0) return {};
  return test_support::ToWindowsPath(home) + "\\Trash\\files\\" + name;
}

std::string UniqueName(const char* stem) {
  return std::string(stem) + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) +
         ".zip";
}

TEST(RecycleBinTest, FileGoesToTheBin) {
  TempFolder folder;
  const std::string name = UniqueName("回收");
  const std::string path = folder / name;
  ASSERT_TRUE(test_support::WriteBytes(path, "package bytes"));
  EXPECT_EQ(recycle_bin::MoveToBin(path), Result::kRecycled);
  EXPECT_FALSE(test_support::FileExists(path));
  EXPECT_EQ(ReadBytes(TrashedFile(name)), "package bytes");
}

// The shell takes no "\\?\" path: a file below a folder deeper than
// MAX_PATH goes by its 8.3 form.
TEST(RecycleBinTest, PathPastMaxPathGoesByItsShortForm) {
  TempFolder folder;
  std::string deep = folder.path();
  while (deep.size() < 300) deep += "\\很长的文件夹名字-long-folder-name";
  ASSERT_TRUE(folder_ops::CreateFolderTree(deep));
  const std::string name = UniqueName("deep");
  const std::string path = deep + "\\" + name;
  ASSERT_GT(path.size(), static_cast<size_t>(MAX_PATH));
  HANDLE file = files::Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(recycle_bin::MoveToBin(path), Result::kRecycled);
  EXPECT_EQ(files::Attributes(path), INVALID_FILE_ATTRIBUTES);
}

// No bin (a drive without one): the file stays, for the caller to ask.
TEST(RecycleBinTest, WithoutABinTheFileStays) {
  if (!test_support::StartedWithoutRecycleBin()) {
    EXPECT_EQ(test_support::RunThisTestWithoutRecycleBin(), 0);
    return;
  }
  TempFolder folder;
  const std::string path = folder / UniqueName("nobin");
  ASSERT_TRUE(test_support::WriteBytes(path, "kept"));
  EXPECT_EQ(recycle_bin::MoveToBin(path), Result::kNoBin);
  EXPECT_EQ(ReadBytes(path), "kept");
}

}  // namespace
