// The backups of the champions' data folders: dated, never replaced by the
// stock folder, the newest few kept, put back by "恢复英雄数据", and every
// move a killed run left finished or undone at the next start.
#include "packages/champion_backup.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "base/folder_move.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/settings.h"
#include "packages/character_snapshot.h"
#include "packages/hero_names.h"
#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

namespace {

using champion_backup::Move;
using champion_backup::Purpose;
using test_support::FileExists;
using test_support::FolderExists;
using test_support::ReadBytes;
using test_support::WriteBytes;

constexpr const char* kAhri = "Game\\DATA\\Characters\\Ahri";
constexpr const char* kAhriTable = "Game\\DATA\\Characters\\Ahri\\Skins\\Base\\Sounds\\Ahri_Base_EventLookupTable.csv";

class ChampionBackupTest : public test_packages::PackageTest {
 protected:
  // One move of Ahri's folder aside, kept as a backup, then the stock
  // folder put back, as an import or a removal does.
  void MoveAsideAndRestore() {
    Move move;
    ASSERT_TRUE(move.Begin(game(), "ahri", Purpose::kRemoval, "x.zip"));
    move.Commit();
    character_snapshot::Restore(game());
  }
  std::string BackupFile(size_t index, const std::string& relative) {
    auto backups = BackupsOf("Ahri");
    return index < backups.size() ? ReadBytes(backups[index] + "\\" + relative) : "<no backup>";
  }
};

// The fault of old: the stock folder that a restore put back replaced the
// player's backup at the next move, and the player's files were gone.
TEST_F(ChampionBackupTest, StockFolderNeverReplacesThePlayersBackup) {
  MoveAsideAndRestore();  // the player's Ahri.dds goes aside
  for (int i = 0; i < 3; ++i) MoveAsideAndRestore();  // only the stock folder each time
  ASSERT_EQ(BackupsOf("Ahri").size(), 1u);
  EXPECT_EQ(BackupFile(0, "Ahri.dds"), "stock ahri texture");
  EXPECT_EQ(ReadBytes(Game(kAhriTable)), "ahri,stock,table");
}

// Moving the same files aside again keeps one backup (dated anew), and
// different files each get their own, the newest few kept.
TEST_F(ChampionBackupTest, SameFilesAreKeptOnceAndTheNewestFewStay) {
  ASSERT_TRUE(WriteBytes(Game(std::string(kAhri) + "\\mine.dds"), "version 0"));
  MoveAsideAndRestore();
  ASSERT_TRUE(WriteBytes(Game(std::string(kAhri) + "\\Ahri.dds"), "stock ahri texture"));
  ASSERT_TRUE(WriteBytes(Game(std::string(kAhri) + "\\mine.dds"), "version 0"));
  MoveAsideAndRestore();
  ASSERT_EQ(BackupsOf("Ahri").size(), 1u);

  for (int v = 1; v <= 7; ++v) {
    ASSERT_TRUE(WriteBytes(Game(std::string(kAhri) + "\\mine.dds"), "version " + std::to_string(v)));
    MoveAsideAndRestore();
  }
  auto backups = BackupsOf("Ahri");
  ASSERT_EQ(backups.size(), champion_backup::kKeptPerHero);
  for (size_t i = 0; i < backups.size(); ++i) {
    EXPECT_EQ(BackupFile(i, "mine.dds"), "version " + std::to_string(7 - i)) << "newest first";
  }
}

// Backups of the older layout (the files directly below the champion's
// folder, or a ".new" a killed run left) become dated backups of their own.
TEST_F(ChampionBackupTest, OlderBackupsAreKeptAsDatedOnes) {
  const std::string folder = champion_backup::Folder();
  ASSERT_TRUE(test_support::MakeFolders(folder + "\\Ahri"));
  ASSERT_TRUE(test_support::MakeFolders(folder + "\\Zed.new"));
  ASSERT_TRUE(WriteBytes(folder + "\\Ahri\\old.dds", "old layout"));
  ASSERT_TRUE(WriteBytes(folder + "\\Zed.new\\z.dds", "killed move"));
  auto backups = champion_backup::List();
  ASSERT_EQ(backups.size(), 2u);
  for (const auto& backup : backups) {
    EXPECT_EQ(backup.name.size(), 15u) << backup.name;
    EXPECT_EQ(ReadBytes(backup.path + (backup.hero == "Ahri" ? "\\old.dds" : "\\z.dds")),
              backup.hero == "Ahri" ? "old layout" : "killed move");
  }
  EXPECT_FALSE(FolderExists(folder + "\\Zed.new"));
  EXPECT_FALSE(FileExists(folder + "\\Ahri\\old.dds"));
}

// "恢复英雄数据": the chosen backup goes back into the game, and the folder
// it replaces becomes a backup that can be restored in turn.
TEST_F(ChampionBackupTest, RestoreSwapsTheBackupWithTheGamesFolder) {
  MoveAsideAndRestore();
  ASSERT_TRUE(WriteBytes(Game(std::string(kAhri) + "\\later.dds"), "put there later"));
  auto backups = champion_backup::List();
  ASSERT_EQ(backups.size(), 1u);
  const champion_backup::Backup chosen = backups[0];
  EXPECT_EQ(champion_backup::Restore(game(), chosen), champion_backup::RestoreResult::kRestored);
  EXPECT_EQ(ReadBytes(Game(std::string(kAhri) + "\\Ahri.dds")), "stock ahri texture");
  EXPECT_FALSE(FileExists(Game(std::string(kAhri) + "\\later.dds")));
  ASSERT_EQ(BackupsOf("Ahri").size(), 1u);
  EXPECT_EQ(BackupFile(0, "later.dds"), "put there later");
  EXPECT_EQ(champion_backup::Restore(game(), chosen), champion_backup::RestoreResult::kGone);
}

// A run killed after a champion's folder was moved aside: the next start
// finishes what got far enough and undoes the rest, and says which.
struct KilledMove : test_support::NamedCase {
  Purpose purpose;
  bool archiveThere;  // the package's archive in the Skins folder at the kill
  bool listed;        // its mount line in the list at the kill
  bool finished;      // what the start makes of it
};

class ChampionBackupRecoveryTest : public ChampionBackupTest, public testing::WithParamInterface<KilledMove> {};

TEST_P(ChampionBackupRecoveryTest, StartFinishesOrUndoesIt) {
  const KilledMove& c = GetParam();
  ASSERT_TRUE(WriteBytes(Game(std::string(kAhri) + "\\mine.dds"), "the player's"));
  // The state of the game when the process died: the folder aside, the
  // package as far as the operation had got. The Move is never destroyed,
  // as in a killed process.
  auto* killed = new Move;
  ASSERT_TRUE(killed->Begin(game(), "ahri", c.purpose, "a.zip", /*wasMounted=*/true));
  if (c.archiveThere) {
    ASSERT_TRUE(WriteBytes(Skin("a.zip"), "PK"));
  }
  ASSERT_TRUE(WriteBytes(MountList(), std::string("Aatrox.zip\r\n") + (c.listed ? "Skins\\a.zip" : "")));
  ASSERT_FALSE(FolderExists(Game(kAhri)));

  std::vector<std::string> told = champion_backup::Recover();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(c.finished ? "已经完成" : "已撤销"), std::string::npos) << told[0];
  if (c.finished) {
    EXPECT_EQ(BackupFile(0, "mine.dds"), "the player's");
    EXPECT_EQ(ReadBytes(Game(kAhriTable)), "ahri,stock,table");
    EXPECT_FALSE(FileExists(Game(std::string(kAhri) + "\\mine.dds")));
    if (c.purpose == Purpose::kImport) {
      EXPECT_EQ(HeroOf("a.zip"), hero_names::DisplayName("ahri"));
    }
  } else {
    EXPECT_EQ(ReadBytes(Game(std::string(kAhri) + "\\mine.dds")), "the player's");
    EXPECT_EQ(ReadBytes(Game(std::string(kAhri) + "\\Ahri.dds")), "stock ahri texture");
    EXPECT_TRUE(BackupsOf("Ahri").empty());
    // An undone import takes its copy away; an undone removal puts the line back.
    if (c.purpose == Purpose::kImport) {
      EXPECT_FALSE(FileExists(Skin("a.zip")));
    } else {
      EXPECT_TRUE(mount_list::IsMounted(ReadBytes(MountList()), "a.zip"));
    }
  }
  // Said once: the journal is gone.
  EXPECT_TRUE(champion_backup::Recover().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kills, ChampionBackupRecoveryTest,
    testing::Values(KilledMove{{"ImportMounted"}, Purpose::kImport, true, true, true},
                    KilledMove{{"ImportCopiedNotMounted"}, Purpose::kImport, true, false, false},
                    KilledMove{{"RemovalArchiveGone"}, Purpose::kRemoval, false, false, true},
                    KilledMove{{"RemovalLineTakenOut"}, Purpose::kRemoval, true, false, false}),
    test_support::CaseName());

// A restore killed while the chosen backup was on its way into the game.
// It arrives by one rename (across drives: copied beside the champion's
// folder first), so the start can tell: not there yet, the copy is
// discarded and the game's folder comes back; there, it is the whole backup,
// and what is left of it in Config goes.
struct KilledRestore : test_support::NamedCase {
  bool arrived;
};

class KilledRestoreTest : public ChampionBackupTest, public testing::WithParamInterface<KilledRestore> {};

TEST_P(KilledRestoreTest, IsFinishedOrUndoneWhole) {
  ASSERT_TRUE(WriteBytes(Game(std::string(kAhri) + "\\mine.dds"), "the game's, older"));
  MoveAsideAndRestore();  // the backup holds mine.dds and the stock files
  ASSERT_TRUE(WriteBytes(Game(std::string(kAhri) + "\\mine.dds"), "the game's, newer"));
  const champion_backup::Backup chosen = champion_backup::List()[0];
  auto* killed = new Move;
  ASSERT_TRUE(killed->Begin(game(), "ahri", Purpose::kRestore, chosen.name));
  ASSERT_TRUE(killed->BringingIn());
  if (GetParam().arrived) {
    ASSERT_TRUE(folder_move::CopyFolder(chosen.path, Game(kAhri)));
    ASSERT_TRUE(DeleteFileA((chosen.path + "\\mine.dds").c_str()));  // the removal from Config cut off
  } else {
    ASSERT_TRUE(test_support::MakeFolders(Game(kAhri) + ".copying"));
    ASSERT_TRUE(WriteBytes(Game(kAhri) + ".copying\\mine.dds", "the game's, ol"));  // cut short
  }

  std::vector<std::string> told = champion_backup::Recover();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(GetParam().arrived ? "已经完成" : "已撤销"), std::string::npos) << told[0];
  EXPECT_FALSE(FolderExists(Game(kAhri) + ".copying"));
  EXPECT_FALSE(FolderExists(Game(kAhri) + std::string(game_paths::kHeroStagingSuffix)));
  EXPECT_EQ(ReadBytes(Game(kAhriTable)), "ahri,stock,table");
  auto backups = BackupsOf("Ahri");
  ASSERT_EQ(backups.size(), 1u);
  if (GetParam().arrived) {
    EXPECT_EQ(ReadBytes(Game(std::string(kAhri) + "\\mine.dds")), "the game's, older");
    EXPECT_EQ(ReadBytes(backups[0] + "\\mine.dds"), "the game's, newer");
    EXPECT_FALSE(FolderExists(chosen.path));
  } else {
    EXPECT_EQ(ReadBytes(Game(std::string(kAhri) + "\\mine.dds")), "the game's, newer");
    EXPECT_EQ(backups[0], chosen.path);
    EXPECT_EQ(ReadBytes(chosen.path + "\\mine.dds"), "the game's, older");
  }
  EXPECT_TRUE(champion_backup::Recover().empty());
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledRestoreTest,
                         testing::Values(KilledRestore{{"BeforeTheBackupArrived"}, false},
                                         KilledRestore{{"AfterItArrived"}, true}),
                         test_support::CaseName());

}  // namespace
