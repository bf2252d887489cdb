// Pause, resume and repair: the mount list file afterwards and every message.
#include "packages/mount_switch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "packages/builtin_data.h"
#include "tests/packages/package_fixture.h"

namespace {

using namespace mount_switch;
using test_packages::Shown;
using test_support::ReadBytes;
using test_support::WriteBytes;

class MountSwitchTest : public test_packages::PackageTest {
 protected:
  void SetList(const std::string& text) { ASSERT_TRUE(WriteBytes(MountList(), text)); }
  void MakeListReadOnly() { SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_READONLY); }
  void TearDown() override { SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_NORMAL); }
  std::vector<Shown> Only(std::string_view text, unsigned flags) { return {{std::string(text), flags}}; }
};

TEST_F(MountSwitchTest, PauseTakesTheLineOutAndConfirms) {
  SetList("Aatrox.zip\r\nSkins\\a.zip");
  Pause(ui_, "a.zip", kMountedWord);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\n");
  EXPECT_EQ(ui_.refreshes(), 1);
  EXPECT_EQ(ui_.shown(), Only(kPaused, packages::kInfoBox));
}

// The game's file system ignores case: a line in other case mounts the same package.
TEST_F(MountSwitchTest, PauseLeavesLongerLinesAndTakesEveryCase) {
  SetList("Aatrox.zip\r\nSkins\\a.zip.zip\r\nSkins\\a.zip\r\nSkins\\A.ZIP\r\n");
  Pause(ui_, "a.zip", kMountedWord);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nSkins\\a.zip.zip\r\n");
  EXPECT_EQ(ui_.shown(), Only(kPaused, packages::kInfoBox));
}

TEST_F(MountSwitchTest, ResumeAppendsTheLine) {
  SetList("Aatrox.zip\r\nYasuo.zip");
  Resume(ui_, "a.zip", kUnmountedWord);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip");
  EXPECT_EQ(ui_.refreshes(), 1);
  EXPECT_EQ(ui_.shown(), Only(kResumed, packages::kInfoBox));
}

TEST_F(MountSwitchTest, WrongStateIsRefusedAndTheFileLeftAlone) {
  SetList("Aatrox.zip\r\n\r\n\r\nSkins\\a.zip");
  Pause(ui_, "b.zip", kUnmountedWord);
  EXPECT_EQ(ui_.shown(), Only(kAlreadyPaused, packages::kErrorBox));
  ui_.Clear();
  Resume(ui_, "a.zip", kMountedWord);
  EXPECT_EQ(ui_.shown(), Only(kAlreadyMounted, packages::kErrorBox));
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\n\r\n\r\nSkins\\a.zip");
  EXPECT_EQ(ui_.refreshes(), 0);
}

TEST_F(MountSwitchTest, NothingSelectedDoesNothing) {
  SetList("Skins\\a.zip\r\n\r\n");
  Pause(ui_, "", "");
  Resume(ui_, "", "");
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ui_.refreshes(), 0);
  EXPECT_EQ(ReadBytes(MountList()), "Skins\\a.zip\r\n\r\n");
}

TEST_F(MountSwitchTest, ReadOnlyListFailsPauseAndResume) {
  SetList("Aatrox.zip\r\nSkins\\a.zip");
  MakeListReadOnly();
  Pause(ui_, "a.zip", kMountedWord);
  EXPECT_EQ(ui_.shown(), Only(kFailed, packages::kErrorBox));
  ui_.Clear();
  Resume(ui_, "b.zip", kUnmountedWord);
  EXPECT_EQ(ui_.shown(), Only(kFailed, packages::kErrorBox));
  EXPECT_EQ(ui_.refreshes(), 0);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nSkins\\a.zip");
}

TEST_F(MountSwitchTest, RepairWritesTheDefaultListWhateverWasThere) {
  ASSERT_EQ(builtin_data::DefaultMountList().size(), 586u);
  for (bool exists : {true, false}) {
    if (exists) {
      SetList("Skins\\a.zip\r\ngarbage");
    } else {
      DeleteFileA(MountList().c_str());
    }
    ui_.Clear();
    Repair(ui_);
    EXPECT_EQ(ReadBytes(MountList()), builtin_data::DefaultMountList());
    EXPECT_EQ(ui_.refreshes(), 1);
    EXPECT_EQ(ui_.shown(), Only(kRepaired, packages::kInfoBox));
  }
}

TEST_F(MountSwitchTest, RepairOfReadOnlyListFails) {
  SetList("Skins\\a.zip");
  MakeListReadOnly();
  Repair(ui_);
  EXPECT_EQ(ui_.shown(), Only(kRepairFailed, packages::kErrorBox));
  EXPECT_EQ(ui_.refreshes(), 0);
  EXPECT_EQ(ReadBytes(MountList()), "Skins\\a.zip");
}

}  // namespace
