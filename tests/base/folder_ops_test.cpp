// Removing folder trees: everything below, read-only files too, and nothing beside.
#include "base/folder_ops.h"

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
  // Windows refuses to delete a file with this attribute, so the removal has to clear it first;
  // otherwise ro.dds would stay and keep each folder above it from being removed.
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  // The name begins with that of the removed folder, so matching by prefix would take this one
  // too.
  ASSERT_TRUE(MakeFolders(Game("Game\\DATA\\Characters\\Ahri2")));
  folder_ops::RemoveFolderTree(ahri);
  EXPECT_FALSE(FolderExists(Game("Game\\DATA\\Characters\\Ahri")));
  EXPECT_TRUE(FolderExists(Game("Game\\DATA\\Characters\\Ahri2")));
  EXPECT_TRUE(FileExists(Game("Game\\DATA\\Characters\\Aatrox\\Aatrox.dds")));
}

TEST_F(FolderOpsTest, PercentSignsAndTrailingBackslashNameExactlyThatFolder) {
  // Percent signs are legal in folder names. Were the path expanded like a command line, %PATH%
  // would turn into the variable's value and the call would miss this folder.
  std::string base = Outside("100%\\LoL %PATH%");
  ASSERT_TRUE(MakeFolders(base + "\\ahri\\x"));
  ASSERT_TRUE(WriteBytes(base + "\\ahri\\x\\f.txt", "f"));
  ASSERT_TRUE(WriteBytes(base + "\\keep.txt", "k"));
  // keep.txt lies in the parent, so it shows that the trailing backslash does not shift the
  // removal one level up.
  folder_ops::RemoveFolderTree(base + "\\ahri\\");
  EXPECT_FALSE(FolderExists(base + "\\ahri"));
  EXPECT_EQ(ReadBytes(base + "\\keep.txt"), "k");
}

TEST_F(FolderOpsTest, PathThatIsNoFolderIsLeftAlone) {
  std::string file = Game("Game\\DATA\\Characters\\Ahri\\Ahri.dds");
  folder_ops::RemoveFolderTree(file);
  EXPECT_TRUE(FileExists(file));
  folder_ops::RemoveFolderTree(Game("Game\\DATA\\Characters\\Missing"));
  // With "\\*" appended, an empty path would name the root of the current drive, so it must not be
  // treated as a folder.
  folder_ops::RemoveFolderTree("");
  EXPECT_TRUE(FolderExists(Game("Game\\DATA\\Characters")));
}

}  // namespace
