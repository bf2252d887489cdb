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

// A copy of a file's tail: the bytes after the skipped ones, read back by
// the check under the temporary name before they take the target's place.
TEST_F(AtomicFileTest, TailCopyIsCheckedBeforeItArrives) {
  std::string from = Outside("source.zip");
  std::string tail;
  for (int i = 0; i < 300000; ++i) tail += static_cast<char>('a' + i % 26);  // more than one read
  ASSERT_TRUE(WriteBytes(from, "skipped " + tail));
  std::string to = Skin("a.zip");
  for (bool accepted : {false, true}) {
    SCOPED_TRACE(accepted ? "accepted" : "refused");
    ASSERT_TRUE(WriteBytes(to, "older"));
    std::string seen;
    uint64_t last = 0, total = 0;
    bool ok = atomic_file::CopyTail(
        from, 8, to, ".copying",
        [&](uint64_t done, uint64_t all) {
          EXPECT_GE(done, last);
          last = done;
          total = all;
        },
        [&](const std::string& temporary) {
          seen = ReadBytes(temporary);
          EXPECT_EQ(temporary, to + ".copying");
          return accepted;
        });
    EXPECT_EQ(ok, accepted);
    EXPECT_EQ(seen, tail);
    EXPECT_EQ(last, tail.size());
    EXPECT_EQ(total, tail.size());
    EXPECT_EQ(ReadBytes(to), accepted ? tail : "older");
    EXPECT_FALSE(FileExists(to + ".copying"));
  }
  // More to skip than there is: nothing arrives.
  EXPECT_FALSE(atomic_file::CopyTail(from, 1u << 20, to, ".copying"));
  EXPECT_EQ(ReadBytes(to), tail);
  EXPECT_FALSE(FileExists(to + ".copying"));
}

}  // namespace
