// The scratch folder: a reset leaves it there and empty.
#include "packages/scratch_folder.h"

#include <gtest/gtest.h>

#include "tests/packages/package_fixture.h"

namespace {

using test_support::FolderExists;
using test_support::MakeFolders;
using test_support::WriteBytes;

class ScratchFolderTest : public test_packages::PackageTest {};

TEST_F(ScratchFolderTest, ScratchResetEmptiesOrCreates) {
  // The file sits several folders deep, so the reset has to clear a whole tree and not just
  // top-level entries.
  ASSERT_TRUE(MakeFolders(Scratch() + "\\DATA\\Characters\\Ahri"));
  ASSERT_TRUE(WriteBytes(Scratch() + "\\DATA\\Characters\\Ahri\\a.dds", "a"));
  scratch_folder::Reset();
  EXPECT_TRUE(FolderExists(Scratch()));
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
  // With the folder itself gone, the second reset has to create it instead of emptying it.
  test_support::RemoveTree(Scratch());
  scratch_folder::Reset();
  EXPECT_TRUE(FolderExists(Scratch()));
}

}  // namespace
