// The check's fixes leave the list as the check promised.
#include "packages/mount_check_fixes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "packages/mount_check_scan.h"
#include "packages/mount_switch.h"
#include "tests/packages/package_fixture.h"

namespace {

using test_packages::PackageEntries;
using test_packages::Shown;
using test_support::ReadBytes;

// Runs the fixes for missing archives and duplicate lines against a real mount list in a test
// folder, and compares the bytes they leave. SetUp installs one good package, so findings come
// from the lines a test writes. Where a fix has work to do, the test first asserts the finding,
// runs the fix, then checks the list again. The ui_ object records the refreshes, status texts and
// message boxes by which a fix reports its outcome.
class MountCheckFixesTest : public test_packages::PackageTest {
 protected:
  void SetUp() override { ASSERT_TRUE(test_packages::MakeZip(Skin("a.zip"), PackageEntries("DATA", "Ahri"))); }
  // Reads the folder and the list anew at each call, so a call after a fix sees what the fix
  // wrote.
  std::vector<mount_check::Kind> Kinds() {
    std::vector<mount_check::Kind> kinds;
    for (const mount_check::Finding& f : mount_check::Check(mount_check_scan::Read(game()))) kinds.push_back(f.kind);
    return kinds;
  }
};

TEST_F(MountCheckFixesTest, RemovingTheLineOfAMissingArchive) {
  // Two lines name the lost archive, in different case and the last without a line end. They make
  // one finding, and one fix removes both.
  ASSERT_TRUE(test_support::WriteBytes(MountList(), "Aatrox.zip\r\nSkins\\gone.zip\r\nSkins\\a.zip\r\nSkins\\GONE.zip"));
  ASSERT_EQ(Kinds(), std::vector<mount_check::Kind>{mount_check::Kind::kMissingArchive});
  EXPECT_TRUE(mount_check_fixes::RemoveMissingLine(ui_, "gone.zip"));
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nSkins\\a.zip\r\n");
  EXPECT_EQ(ui_.refreshes(), 1);
  EXPECT_EQ(ui_.statuses(), std::vector<std::string>{std::string(mount_check_fixes::kLineRemoved)});
  EXPECT_TRUE(Kinds().empty());
}

TEST_F(MountCheckFixesTest, MergingTheLinesOfOnePackage) {
  // The first of the three lines keeps its place and spelling; the later two go, whatever their
  // case.
  ASSERT_TRUE(test_support::WriteBytes(MountList(), "Skins\\a.zip\r\nYasuo.zip\r\nSkins\\A.ZIP\r\nSkins\\a.zip\r\n"));
  ASSERT_EQ(Kinds(), std::vector<mount_check::Kind>{mount_check::Kind::kDuplicateLine});
  EXPECT_TRUE(mount_check_fixes::MergeDuplicateLines(ui_, "a.zip"));
  EXPECT_EQ(ReadBytes(MountList()), "Skins\\a.zip\r\nYasuo.zip\r\n");
  EXPECT_EQ(ui_.statuses(), std::vector<std::string>{std::string(mount_check_fixes::kLinesMerged)});
  EXPECT_TRUE(Kinds().empty());
}

// Each fix decides from the folder as it is when it runs.
TEST_F(MountCheckFixesTest, NothingToDoSinceTheCheck) {
  ASSERT_TRUE(test_support::WriteBytes(MountList(), "Skins\\a.zip\r\n"));
  // A single line counts as merged already: the result is true and no box is shown, so the one box
  // below comes from RemoveMissingLine.
  EXPECT_TRUE(mount_check_fixes::MergeDuplicateLines(ui_, "a.zip"));
  // The archive has come back: its line stays.
  EXPECT_FALSE(mount_check_fixes::RemoveMissingLine(ui_, "a.zip"));
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(mount_check_fixes::kArchiveIsThere), packages::kInfoBox}}));
  EXPECT_EQ(ReadBytes(MountList()), "Skins\\a.zip\r\n");
}

// A list the game holds read-only: the fix says so and changes nothing.
TEST_F(MountCheckFixesTest, ListThatCannotBeWrittenIsLeftAsItWas) {
  const std::string list = "Skins\\gone.zip\r\nSkins\\a.zip\r\nSkins\\a.zip\r\n";
  ASSERT_TRUE(test_support::WriteBytes(MountList(), list));
  // Without FILE_SHARE_DELETE, Windows refuses to delete the list or rename another file over it
  // while this handle is open. As the handle can write, an open that does not share writing fails
  // too.
  HANDLE held = CreateFileA(MountList().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // EXPECT rather than ASSERT, so that a failure here still reaches CloseHandle.
  EXPECT_FALSE(mount_check_fixes::RemoveMissingLine(ui_, "gone.zip"));
  EXPECT_FALSE(mount_check_fixes::MergeDuplicateLines(ui_, "a.zip"));
  CloseHandle(held);
  const Shown failed{std::string(mount_switch::kFailed), packages::kErrorBox};
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{failed, failed}));
  EXPECT_EQ(ReadBytes(MountList()), list);
  EXPECT_EQ(ui_.refreshes(), 0);
}

}  // namespace
