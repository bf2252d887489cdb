// Removing one package after the question, and removing all of them.
#include "packages/skin_removal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/game_paths.h"
#include "base/settings.h"
#include "packages/champion_backup.h"
#include "packages/package_import.h"
#include "tests/packages/package_fixture.h"

namespace {

using test_packages::PackageEntries;
using test_packages::Shown;
using test_support::FileExists;
using test_support::ReadBytes;

const Shown kFailed{std::string(skin_removal::kFailed), packages::kErrorBox};
Shown InUse(const std::string& name) { return {skin_removal::InUseMessage(name), packages::kErrorBox}; }
constexpr const char* kAhriTexture = "Game\\DATA\\Characters\\Ahri\\Ahri.dds";
constexpr const char* kAhriTable = "Game\\DATA\\Characters\\Ahri\\Skins\\Base\\Sounds\\Ahri_Base_EventLookupTable.csv";

class SkinRemovalTest : public test_packages::PackageTest {
 protected:
  // A package in the Skins folder, mounted, with a stored hero name.
  void AddPackage(const std::string& name, const std::string& hero) {
    ASSERT_TRUE(test_support::WriteBytes(Skin(name), "PK package " + name));
    std::string list = ReadBytes(MountList());
    ASSERT_TRUE(test_support::WriteBytes(MountList(), list + "Skins\\" + name + "\r\n"));
    if (!hero.empty()) settings::Write(settings::HeroNameFile(), name, settings::kKey, hero);
  }
};

// The champion's data folder is moved into its backup, not deleted: the
// loose files a player put there can be taken back from Config.
TEST_F(SkinRemovalTest, RemovesFileLineAndChampionDataThenRestores) {
  AddPackage("a.zip", "九尾妖狐 - 阿狸");
  ASSERT_TRUE(test_support::MakeFolders(Game("Game\\DATA\\Characters\\Ahri\\extra")));
  ASSERT_TRUE(test_support::WriteBytes(Game("Game\\DATA\\Characters\\Ahri\\extra\\moved.dds"), "moved"));
  auto expected = GameFiles();
  expected.erase("Game\\Skins\\a.zip");
  expected.erase(kAhriTexture);
  expected.erase("Game\\DATA\\Characters\\Ahri\\extra");
  expected.erase("Game\\DATA\\Characters\\Ahri\\extra\\moved.dds");
  expected["Game\\ClientZips.txt"] = "Aatrox.zip\r\nYasuo.zip\r\n";
  skin_removal::RemoveOne(ui_, "a.zip");
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(GameFiles(), expected);
  EXPECT_EQ(ReadBytes(Game(kAhriTable)), "ahri,stock,table");
  ASSERT_EQ(BackupsOf("Ahri").size(), 1u);
  const std::string backup = BackupsOf("Ahri")[0];
  EXPECT_EQ(ReadBytes(backup + "\\extra\\moved.dds"), "moved");
  EXPECT_EQ(ReadBytes(backup + "\\Ahri.dds"), "stock ahri texture");
  // The hero name stays in the file.
  EXPECT_EQ(HeroOf("a.zip"), "九尾妖狐 - 阿狸");
  EXPECT_GE(ui_.refreshes(), 1);
}

TEST_F(SkinRemovalTest, FirstRowKeyIsFound) {
  AddPackage("a.zip", "暗裔剑魔 - 亚托克斯");
  skin_removal::RemoveOne(ui_, "a.zip");
  EXPECT_FALSE(FileExists(Game("Game\\DATA\\Characters\\Aatrox\\Aatrox.dds")));
  EXPECT_TRUE(FileExists(Game("Game\\DATA\\Characters\\Aatrox\\Skins\\Base\\Sounds\\Aatrox_Base_EventLookupTable.csv")));
  EXPECT_TRUE(FileExists(Game(kAhriTexture)));
}

TEST_F(SkinRemovalTest, WithoutStoredHeroNoDataFolderIsRemoved) {
  for (std::string hero : {"", "<absent>", "未知"}) {
    if (hero == "<absent>") {
      AddPackage("a.zip", "");
    } else {
      AddPackage("a.zip", hero.empty() ? "" : hero);
      settings::Write(settings::HeroNameFile(), "a.zip", settings::kKey, hero);
    }
    auto expected = GameFiles();
    expected.erase("Game\\Skins\\a.zip");
    expected["Game\\ClientZips.txt"] = "Aatrox.zip\r\nYasuo.zip\r\n";
    skin_removal::RemoveOne(ui_, "a.zip");
    EXPECT_EQ(GameFiles(), expected) << hero;
  }
}

TEST_F(SkinRemovalTest, NothingSelectedAsksNothing) {
  skin_removal::RemoveOne(ui_, "");
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
}

TEST_F(SkinRemovalTest, PausedPackageIsDeleted) {
  ASSERT_TRUE(test_support::WriteBytes(Skin("a.zip"), "PK"));
  ASSERT_TRUE(test_support::WriteBytes(MountList(), "Aatrox.zip\r\n\r\nYasuo.zip"));
  skin_removal::RemoveOne(ui_, "a.zip");
  EXPECT_FALSE(FileExists(Skin("a.zip")));
  // Written back as loaded, without a second normalisation.
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\n");
}

TEST_F(SkinRemovalTest, ReadOnlyListStopsTheRemoval) {
  AddPackage("a.zip", "九尾妖狐 - 阿狸");
  SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_READONLY);
  auto before = GameFiles();
  skin_removal::RemoveOne(ui_, "a.zip");
  SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{kFailed}));
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(ui_.refreshes(), 0);
}

// The running game holds its archives open; a read-only archive is the
// player's own protection. Either way nothing changes and the player is told.
TEST_F(SkinRemovalTest, ArchiveThatCannotBeDeletedKeepsFileLineAndChampion) {
  for (bool heldOpen : {true, false}) {
    AddPackage("a.zip", "九尾妖狐 - 阿狸");
    auto before = GameFiles();
    HANDLE held = INVALID_HANDLE_VALUE;
    if (heldOpen) {
      held = CreateFileA(Skin("a.zip").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    } else {
      SetFileAttributesA(Skin("a.zip").c_str(), FILE_ATTRIBUTE_READONLY);
    }
    ui_.Clear();
    skin_removal::RemoveOne(ui_, "a.zip");
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    SetFileAttributesA(Skin("a.zip").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ui_.shown(), std::vector<Shown>{InUse("a.zip")}) << heldOpen;
    EXPECT_EQ(GameFiles(), before) << heldOpen;
    DeleteFileA(Skin("a.zip").c_str());
    ASSERT_TRUE(test_support::WriteBytes(MountList(), "Aatrox.zip\r\nYasuo.zip\r\n"));
  }
}

// Its lines go wherever they stand and in whatever case they are written.
TEST_F(SkinRemovalTest, EveryLineOfThePackageGoesWithIt) {
  ASSERT_TRUE(test_support::WriteBytes(Skin("a.zip"), "PK"));
  ASSERT_TRUE(test_support::WriteBytes(MountList(), "Skins\\a.zip\r\nAatrox.zip\r\nSkins\\A.ZIP"));
  skin_removal::RemoveOne(ui_, "a.zip");
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\n");
  EXPECT_FALSE(FileExists(Skin("a.zip")));
}

TEST_F(SkinRemovalTest, ChampionFolderThatCannotBeBackedUpStopsTheRemoval) {
  AddPackage("a.zip", "九尾妖狐 - 阿狸");
  // A file where the backup folder would go.
  ASSERT_TRUE(test_support::WriteBytes(champion_backup::Folder(), "in the way"));
  auto before = GameFiles();
  skin_removal::RemoveOne(ui_, "a.zip");
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{champion_backup::FailedMessage("a.zip"), packages::kErrorBox}}));
  EXPECT_EQ(GameFiles(), before);
}

TEST_F(SkinRemovalTest, RemoveAllAsksNothingAndLeavesNoPackage) {
  AddPackage("a.zip", "九尾妖狐 - 阿狸");
  AddPackage("b.zip", "暗裔剑魔 - 亚托克斯");
  AddPackage("c.zip", "");
  skin_removal::RemoveAll(ui_);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(game_paths::ListedPackages(game()), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\n");
  EXPECT_EQ(ReadBytes(Game(kAhriTable)), "ahri,stock,table");
  EXPECT_FALSE(FileExists(Game(kAhriTexture)));
  EXPECT_EQ(ui_.refreshes(), 4);  // one per package, one at the end
}

// A list that cannot be written stops "全部删除" at once, and one box names
// every package that stays.
TEST_F(SkinRemovalTest, RemoveAllWithReadOnlyListStopsAndNamesWhatStays) {
  AddPackage("a.zip", "");
  AddPackage("b.zip", "");
  SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_READONLY);
  skin_removal::RemoveAll(ui_);
  SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_NORMAL);
  auto left = game_paths::ListedPackages(game());
  EXPECT_EQ(left.size(), 2u);
  EXPECT_EQ(ui_.shown(),
            (std::vector<Shown>{{skin_removal::NotAllRemovedMessage(left), packages::kErrorBox}}));
}

// A package the game holds open stays; "全部删除" goes on past it to the
// others and names it in its one box.
TEST_F(SkinRemovalTest, RemoveAllGoesOnPastAPackageInUse) {
  AddPackage("a.zip", "");
  AddPackage("b.zip", "九尾妖狐 - 阿狸");
  AddPackage("c.zip", "");
  HANDLE held = CreateFileA(Skin("a.zip").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  skin_removal::RemoveAll(ui_);
  CloseHandle(held);
  EXPECT_EQ(game_paths::ListedPackages(game()), std::vector<std::string>{"a.zip"});
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\n");
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{skin_removal::NotAllRemovedMessage({"a.zip"}), packages::kErrorBox}}));
  EXPECT_EQ(ReadBytes(Game(kAhriTable)), "ahri,stock,table");
}

TEST_F(SkinRemovalTest, RemoveAllOfAnEmptyListOnlyRestoresAndRefreshes) {
  test_support::RemoveTree(Game("Game\\DATA\\Characters\\Ahri"));
  skin_removal::RemoveAll(ui_);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ui_.refreshes(), 1);
  EXPECT_EQ(ReadBytes(Game(kAhriTable)), "ahri,stock,table");
}

TEST_F(SkinRemovalTest, FoldersAndOtherFilesInSkinsAreNotPackages) {
  ASSERT_TRUE(test_support::MakeFolders(Skin("folder.zip")));
  ASSERT_TRUE(test_support::WriteBytes(Skin("notes.txt"), "x"));
  ASSERT_TRUE(test_support::WriteBytes(Skin("a.zip"), "PK"));
  EXPECT_EQ(game_paths::ListedPackages(game()), std::vector<std::string>{"a.zip"});
}

// The player's loose file of the champion goes into a backup at the import
// and stays there: the removal moves only the stock folder the import put
// back, which is not kept over it, and a second round changes nothing.
TEST_F(SkinRemovalTest, ImportThenRemoveLeavesTheGameAsItWasAndThePlayersFileInItsBackup) {
  auto before = GameFiles();
  for (int round = 0; round < 2; ++round) {
    package_import::HandleDrop(ui_, MakePackage("a.zip", PackageEntries("DATA", "Ahri")));
    skin_removal::RemoveOne(ui_, "a.zip");
    auto expected = before;
    expected.erase(kAhriTexture);  // in its backup, below
    EXPECT_EQ(GameFiles(), expected) << "round " << round;
    ASSERT_EQ(BackupsOf("Ahri").size(), 1u) << "round " << round;
    EXPECT_EQ(ReadBytes(BackupsOf("Ahri")[0] + "\\Ahri.dds"), "stock ahri texture") << "round " << round;
  }
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
}

// Without a Recycle Bin nothing is deleted for good unasked: one question
// for one package, one for all of 全部删除 naming how many; a No keeps every
// file and line, a Yes deletes them. No line is ever left for a missing
// archive. (Run in a process started without a bin.)
TEST_F(SkinRemovalTest, WithoutARecycleBinThePlayerIsAskedOnce) {
  if (!test_support::StartedWithoutRecycleBin()) {
    EXPECT_EQ(test_support::RunThisTestWithoutRecycleBin(), 0);
    return;
  }
  AddPackage("a.zip", "九尾妖狐 - 阿狸");
  AddPackage("b.zip", "");
  auto before = GameFiles();

  ui_.answer = IDNO;
  skin_removal::RemoveOne(ui_, "a.zip");
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{skin_removal::NoBinQuestion("a.zip"), packages::kQuestionBox | 256}}));
  ui_.Clear();
  skin_removal::RemoveAll(ui_);
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{skin_removal::NoBinQuestion(std::vector<std::string>{"a.zip", "b.zip"}),
                                              packages::kQuestionBox | 256}}));
  EXPECT_EQ(GameFiles(), before);

  ui_.answer = IDYES;
  ui_.Clear();
  skin_removal::RemoveAll(ui_);
  EXPECT_EQ(ui_.shown().size(), 1u);
  EXPECT_EQ(game_paths::ListedPackages(game()), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\n");
  ASSERT_EQ(BackupsOf("Ahri").size(), 1u);
  EXPECT_EQ(ReadBytes(BackupsOf("Ahri")[0] + "\\Ahri.dds"), "stock ahri texture");
}

}  // namespace
