// Removing folder trees, the scratch folder, and copies that arrive whole.
#include "packages/folder_ops.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/packages/package_fixture.h"

namespace {

using test_support::FileExists;
using test_support::FolderExists;
using test_support::MakeFolders;
using test_support::ReadBytes;
using test_support::WriteBytes;

class FolderOpsTest : public test_packages::PackageTest {};

TEST_F(FolderOpsTest, RemovesTheTreeWithReadOnlyFilesAndNothingBeside) {
  std::string ahri = Game("Game\\DATA\\Characters\\ahri");  // the folder is "Ahri": case does not matter
  ASSERT_TRUE(MakeFolders(Game("Game\\DATA\\Characters\\Ahri\\deep\\deeper")));
  std::string locked = Game("Game\\DATA\\Characters\\Ahri\\deep\\deeper\\ro.dds");
  ASSERT_TRUE(WriteBytes(locked, "x"));
  // Windows refuses to delete a read-only file, so the removal has to clear the attribute first,
  // here two levels down.
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  // A sibling whose name begins with the removed folder's name: matching by prefix alone would
  // take it too.
  ASSERT_TRUE(MakeFolders(Game("Game\\DATA\\Characters\\Ahri2")));
  folder_ops::RemoveFolderTree(ahri);
  EXPECT_FALSE(FolderExists(Game("Game\\DATA\\Characters\\Ahri")));
  EXPECT_TRUE(FolderExists(Game("Game\\DATA\\Characters\\Ahri2")));
  EXPECT_TRUE(FileExists(Game("Game\\DATA\\Characters\\Aatrox\\Aatrox.dds")));
}

TEST_F(FolderOpsTest, PercentSignsAndTrailingBackslashNameExactlyThatFolder) {
  // Expanding environment variables anywhere on the way would turn %PATH% into other text and miss
  // this folder. The trailing backslash passed below must not change which folder is meant.
  std::string base = Outside("100%\\LoL %PATH%");
  ASSERT_TRUE(MakeFolders(base + "\\ahri\\x"));
  ASSERT_TRUE(WriteBytes(base + "\\ahri\\x\\f.txt", "f"));
  ASSERT_TRUE(WriteBytes(base + "\\keep.txt", "k"));
  folder_ops::RemoveFolderTree(base + "\\ahri\\");
  EXPECT_FALSE(FolderExists(base + "\\ahri"));
  EXPECT_EQ(ReadBytes(base + "\\keep.txt"), "k");
}

TEST_F(FolderOpsTest, PathThatIsNoFolderIsLeftAlone) {
  std::string file = Game("Game\\DATA\\Characters\\Ahri\\Ahri.dds");
  folder_ops::RemoveFolderTree(file);
  EXPECT_TRUE(FileExists(file));
  folder_ops::RemoveFolderTree(Game("Game\\DATA\\Characters\\Missing"));
  // An empty path must do nothing. With a backslash and wildcard appended, it would name the root
  // of the current drive.
  folder_ops::RemoveFolderTree("");
  EXPECT_TRUE(FolderExists(Game("Game\\DATA\\Characters")));
}

TEST_F(FolderOpsTest, ScratchResetEmptiesOrCreates) {
  ASSERT_TRUE(MakeFolders(Scratch() + "\\DATA\\Characters\\Ahri"));
  ASSERT_TRUE(WriteBytes(Scratch() + "\\DATA\\Characters\\Ahri\\a.dds", "a"));
  folder_ops::ResetScratchFolder();
  EXPECT_TRUE(FolderExists(Scratch()));
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
  // The first half empties an existing folder; now the folder itself is gone, so the same call has
  // to create it.
  test_support::RemoveTree(Scratch());
  folder_ops::ResetScratchFolder();
  EXPECT_TRUE(FolderExists(Scratch()));
}

TEST_F(FolderOpsTest, CopyArrivesWholeAndReplaces) {
  std::string from = Outside("source.zip");
  ASSERT_TRUE(WriteBytes(from, std::string(100000, 's')));
  // A plain Windows file copy carries the read-only attribute over to the target, where it would
  // block later replacing or deleting.
  SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string to = Skin("a.zip");
  ASSERT_TRUE(WriteBytes(to, "older"));
  ASSERT_TRUE(folder_ops::CopyFileWhole(from, to));
  SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(to), std::string(100000, 's'));
  // Only the source was reset by the test, so a clear flag here is the work of CopyFileWhole. A
  // missing target would fail as well, because the error value has every bit set.
  EXPECT_FALSE(GetFileAttributesA(to.c_str()) & FILE_ATTRIBUTE_READONLY);
  // The temporary copy is named after the target with ".copying" added, and must be gone after
  // success as well as after failure.
  EXPECT_FALSE(FileExists(to + ".copying"));
}

TEST_F(FolderOpsTest, FailedCopyLeavesTargetAndNoTemporary) {
  std::string to = Skin("a.zip");
  ASSERT_TRUE(WriteBytes(to, "older"));
  EXPECT_FALSE(folder_ops::CopyFileWhole(Outside("missing.zip"), to));
  // The old content must survive, so the target may not be deleted or emptied before the new copy
  // is complete.
  EXPECT_EQ(ReadBytes(to), "older");
  EXPECT_FALSE(FileExists(to + ".copying"));
}

}  // namespace
