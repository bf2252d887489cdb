// Pause, resume, repair and undoing a repair: the mount list file afterwards
// and every message. Each decides from the list as it is when it runs.
#include "packages/mount_switch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/folder_listing.h"
#include "packages/builtin_data.h"
#include "tests/packages/package_fixture.h"

namespace {

using namespace mount_switch;
using test_packages::Shown;
using test_support::ReadBytes;
using test_support::WriteBytes;

class MountSwitchTest : public test_packages::PackageTest {
 protected:
  void SetUp() override {
    for (const char* name : {"a.zip", "b.zip", "A.ZIP.zip"}) ASSERT_TRUE(WriteBytes(Skin(name), "PK"));
  }
  void SetList(const std::string& text) { ASSERT_TRUE(WriteBytes(MountList(), text)); }
  void MakeListReadOnly() { SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_READONLY); }
  void TearDown() override { SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_NORMAL); }
  std::vector<Shown> Only(std::string_view text, unsigned flags) { return {{std::string(text), flags}}; }
  std::vector<std::string> Saved() const {
    return files::FileNames(RepairBackupFolder() + "\\ClientZips-*.txt");
  }
};

TEST_F(MountSwitchTest, PauseTakesTheLineOutAndConfirms) {
  SetList("Aatrox.zip\r\nSkins\\a.zip");
  Pause(ui_, "a.zip");
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\n");
  EXPECT_EQ(ui_.refreshes(), 1);
  EXPECT_EQ(ui_.shown(), Only(kPaused, packages::kInfoBox));
}

// Every line that makes the package show as mounted goes, wherever it stands
// and in whatever case; a longer line is another package and stays.
TEST_F(MountSwitchTest, PauseTakesEveryLineOfThePackageOut) {
  SetList("Skins\\a.zip\r\nAatrox.zip\r\nSkins\\a.zip.zip\r\nSkins\\A.ZIP\r\n");
  Pause(ui_, "a.zip");
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nSkins\\a.zip.zip\r\n");
  EXPECT_EQ(ui_.shown(), Only(kPaused, packages::kInfoBox));
}

// Imported into an empty list, then paused in turn: the first line has no
// line break in front of it.
TEST_F(MountSwitchTest, PausingTheFirstOfTwoImportsWorks) {
  SetList("\r\nSkins\\a.zip\r\nSkins\\b.zip");
  Pause(ui_, "b.zip");
  Pause(ui_, "a.zip");
  EXPECT_EQ(ReadBytes(MountList()), "");
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(kPaused), packages::kInfoBox},
                                             {std::string(kPaused), packages::kInfoBox}}));
}

TEST_F(MountSwitchTest, ResumeAppendsTheLine) {
  SetList("Aatrox.zip\r\nYasuo.zip");
  Resume(ui_, "a.zip");
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip");
  EXPECT_EQ(ui_.refreshes(), 1);
  EXPECT_EQ(ui_.shown(), Only(kResumed, packages::kInfoBox));
}

// Two resumes queued from the same row add one line; a pause queued behind
// another pause finds the package paused already.
TEST_F(MountSwitchTest, QueuedCommandsDecideFromTheListWhenTheyRun) {
  SetList("Aatrox.zip\r\n\r\n\r\nSkins\\b.zip");
  Resume(ui_, "a.zip");
  Resume(ui_, "a.zip");
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nSkins\\b.zip\r\nSkins\\a.zip");
  Pause(ui_, "b.zip");
  Pause(ui_, "b.zip");
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(kResumed), packages::kInfoBox},
                                             {std::string(kAlreadyMounted), packages::kErrorBox},
                                             {std::string(kPaused), packages::kInfoBox},
                                             {std::string(kAlreadyPaused), packages::kErrorBox}}));
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nSkins\\a.zip\r\n");
}

TEST_F(MountSwitchTest, ResumeOfAPackageThatIsGoneAddsNoLine) {
  SetList("Aatrox.zip\r\n");
  Resume(ui_, "gone.zip");
  EXPECT_EQ(ui_.shown(), Only(kPackageMissing, packages::kErrorBox));
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\n");
}

TEST_F(MountSwitchTest, NothingSelectedDoesNothing) {
  SetList("Skins\\a.zip\r\n\r\n");
  Pause(ui_, "");
  Resume(ui_, "");
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ui_.refreshes(), 0);
  EXPECT_EQ(ReadBytes(MountList()), "Skins\\a.zip\r\n\r\n");
}

TEST_F(MountSwitchTest, ListHeldOpenFailsPauseAndResume) {
  SetList("Aatrox.zip\r\nSkins\\a.zip");
  HANDLE held = CreateFileA(MountList().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Pause(ui_, "a.zip");
  EXPECT_EQ(ui_.shown(), Only(kFailed, packages::kErrorBox));
  ui_.Clear();
  Resume(ui_, "b.zip");
  EXPECT_EQ(ui_.shown(), Only(kFailed, packages::kErrorBox));
  CloseHandle(held);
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

// Each repair keeps the list it replaced, byte for byte. An undo writes the
// newest one back after keeping the list it replaces, so a second undo
// takes the first back; lines of packages deleted since do not come back.
TEST_F(MountSwitchTest, UndoRepairBringsBackTheListAndCanItselfBeUndone) {
  const std::string first = "Aatrox.zip\r\n\r\nSkins\\a.zip";
  SetList(first);
  Repair(ui_);
  const std::string second = std::string(builtin_data::DefaultMountList()) + "Skins\\b.zip\r\nSkins\\gone.zip";
  SetList(second);
  Repair(ui_);
  EXPECT_EQ(Saved().size(), 2u);
  ui_.Clear();
  const std::string secondWithoutGone = std::string(builtin_data::DefaultMountList()) + "Skins\\b.zip";
  UndoRepair(ui_);
  EXPECT_EQ(ReadBytes(MountList()), secondWithoutGone);
  UndoRepair(ui_);
  EXPECT_EQ(ReadBytes(MountList()), builtin_data::DefaultMountList());
  UndoRepair(ui_);
  EXPECT_EQ(ReadBytes(MountList()), secondWithoutGone);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>(3, {std::string(kUndone), packages::kInfoBox}));
}

// The newest saved list is the one saved last, whatever the clock said: a
// backup dated in the future (a clock set back since, or copied in) neither
// wins the undo nor gets the new one pruned.
TEST_F(MountSwitchTest, LastSavedListIsTheNewestWhateverTheClock) {
  ASSERT_TRUE(test_support::MakeFolders(RepairBackupFolder()));
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(WriteBytes(RepairBackupFolder() + "\\ClientZips-2099123" + std::to_string(i) + "-235959-999-000.txt",
                           "from the future"));
  }
  ASSERT_TRUE(WriteBytes(RepairBackupFolder() + "\\ClientZips-000041-20991231-235959.txt", "numbered"));
  SetList("Skins\\a.zip\r\nnow");
  Repair(ui_);
  EXPECT_EQ(Saved().size(), kKeptRepairBackups);
  UndoRepair(ui_);
  EXPECT_EQ(ReadBytes(MountList()), "Skins\\a.zip\r\nnow");
}

TEST_F(MountSwitchTest, OnlyTheLastFewRepairsAreKept) {
  for (size_t i = 0; i < kKeptRepairBackups + 3; ++i) {
    SetList("Skins\\a.zip\r\n" + std::to_string(i));
    Repair(ui_);
  }
  EXPECT_EQ(Saved().size(), kKeptRepairBackups);
  UndoRepair(ui_);
  EXPECT_EQ(ReadBytes(MountList()), "Skins\\a.zip\r\n" + std::to_string(kKeptRepairBackups + 2));
}

TEST_F(MountSwitchTest, UndoIntoAReadOnlyListFailsAndKeepsTheSavedList) {
  SetList("Skins\\a.zip\r\n");
  Repair(ui_);
  MakeListReadOnly();
  ui_.Clear();
  UndoRepair(ui_);
  EXPECT_EQ(ui_.shown(), Only(kUndoFailed, packages::kErrorBox));
  EXPECT_EQ(ReadBytes(MountList()), builtin_data::DefaultMountList());
  EXPECT_EQ(Saved().size(), 1u);
}

}  // namespace
