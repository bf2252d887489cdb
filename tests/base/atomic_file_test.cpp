// Whole files through a temporary name and one rename: a copy arrives whole
// or not at all, and a failure leaves the target as it was.
#include "base/atomic_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/packages/package_fixture.h"

namespace {

using test_support::FileExists;
using test_support::ReadBytes;
using test_support::WriteBytes;

class AtomicFileTest : public test_packages::PackageTest {};

TEST_F(AtomicFileTest, CopyArrivesWholeAndReplaces) {
  std::string from = Outside("source.zip");
  ASSERT_TRUE(WriteBytes(from, std::string(100000, 's')));
  SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string to = Skin("a.zip");
  ASSERT_TRUE(WriteBytes(to, "older"));
  ASSERT_TRUE(atomic_file::Copy(from, to, ".copying"));
  SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(to), std::string(100000, 's'));
  EXPECT_FALSE(GetFileAttributesA(to.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(FileExists(to + ".copying"));
}

TEST_F(AtomicFileTest, FailedCopyLeavesTargetAndNoTemporary) {
  std::string to = Skin("a.zip");
  ASSERT_TRUE(WriteBytes(to, "older"));
  EXPECT_FALSE(atomic_file::Copy(Outside("missing.zip"), to, ".copying"));
  EXPECT_EQ(ReadBytes(to), "older");
  EXPECT_FALSE(FileExists(to + ".copying"));
}

}  // namespace
