// The main window's entry points: queued in order, inputs taken when the
// command is given, and the chores of start and end.
#include "packages/package_commands.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "packages/character_snapshot.h"
#include "packages/mount_switch.h"
#include "packages/operation_queue.h"
#include "packages/package_import.h"
#include "tests/packages/package_fixture.h"

namespace {

using test_packages::Shown;
using test_support::FileExists;

class PackageCommandsTest : public test_packages::PackageTest {};

TEST_F(PackageCommandsTest, CommandsRunInTheOrderGiven) {
  std::string package = MakePackage("a.zip", test_packages::PackageEntries("DATA", "Ahri"));
  package_commands::Drop(ui_, {package, {}});
  package_commands::Pause(ui_, "a.zip");
  package_commands::Resume(ui_, "a.zip");
  package_commands::Delete(ui_, "a.zip");
  package_commands::Repair(ui_);
  operation_queue::WaitIdle();
  // The question of a delete is asked by the window before it is queued.
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(mount_switch::kPaused), packages::kInfoBox},
                                             {std::string(mount_switch::kResumed), packages::kInfoBox},
                                             {std::string(mount_switch::kRepaired), packages::kInfoBox}}));
  EXPECT_FALSE(FileExists(Skin("a.zip")));
}

// A name the program cannot open under the drop's ANSI form refuses that
// drop with a box naming it.
TEST_F(PackageCommandsTest, DropWithANameOutsideTheCodePageIsRefused) {
  std::string package = MakePackage("a.zip", test_packages::PackageEntries("DATA", "Ahri"));
  auto before = GameFiles();
  package_commands::Drop(ui_, {package + "\r\n" + Outside("x?.zip") + "\r\n", {"x?.zip"}});
  operation_queue::WaitIdle();
  EXPECT_EQ(ui_.shown(),
            (std::vector<Shown>{{package_commands::NameNotInCodePageMessage({"x?.zip"}), packages::kErrorBox}}));
  EXPECT_EQ(GameFiles(), before);
}

TEST_F(PackageCommandsTest, StartupClearsLeftoversAndTakesTheSnapshot) {
  ASSERT_TRUE(test_support::WriteBytes(Skin("a.zip.copying"), "half a package"));
  ASSERT_TRUE(test_support::WriteBytes(Skin("b.zip"), "PK"));
  ASSERT_TRUE(test_support::WriteBytes(Scratch() + "\\left.txt", "x"));
  DeleteFileA(character_snapshot::SnapshotPath().c_str());
  package_commands::Startup(ui_);
  operation_queue::WaitIdle();
  EXPECT_FALSE(FileExists(Skin("a.zip.copying")));
  EXPECT_TRUE(FileExists(Skin("b.zip")));
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
  EXPECT_TRUE(character_snapshot::HasSnapshotOf(game()));
}

// The game is updated: its sound tables change and a skin is added. At the
// next start (or once the game has ended) the stock snapshot follows, so an
// import that clears the champion's folder puts back the updated tables,
// not the older version's. What the program wrote itself ("移至DATA" of a
// package holding a table) is never taken for the game's.
TEST_F(PackageCommandsTest, TheStockSnapshotFollowsAGameUpdateAndNotThePrograms) {
  const std::string ahriTable = "Game\\DATA\\Characters\\Ahri\\Skins\\Base\\Sounds\\Ahri_Base_EventLookupTable.csv";
  const std::string newTable = "Game\\DATA\\Characters\\Ahri\\Skins\\Skin09\\Sounds\\Ahri_Skin09_EventLookupTable.csv";
  package_commands::Startup(ui_);
  operation_queue::WaitIdle();
  // The update, later than the file system's clock step.
  Sleep(50);
  ASSERT_TRUE(test_support::WriteBytes(Game(ahriTable), "ahri,updated,table"));
  ASSERT_TRUE(test_support::MakeFolders(Game(newTable.substr(0, newTable.find_last_of('\\')))));
  ASSERT_TRUE(test_support::WriteBytes(Game(newTable), "ahri,skin 9"));
  package_commands::Startup(ui_);
  operation_queue::WaitIdle();

  package_commands::Drop(ui_, {MakePackage("a.zip", test_packages::PackageEntries("DATA", "Ahri")), {}});
  operation_queue::WaitIdle();
  EXPECT_TRUE(FileExists(Skin("a.zip")));
  EXPECT_EQ(test_support::ReadBytes(Game(ahriTable)), "ahri,updated,table");
  EXPECT_EQ(test_support::ReadBytes(Game(newTable)), "ahri,skin 9");

  // A package's own table moved into DATA, then the game ends: the snapshot
  // keeps the game's table, and the next delete puts that back.
  std::vector<test_packages::ZipEntry> sound = {
      {"DATA/Characters/Ahri/Skins/Base/Sounds/Ahri_Base_EventLookupTable.csv", "from a package"}};
  ASSERT_TRUE(test_packages::MakeZip(Skin("sound.zip"), sound));
  package_commands::MoveToData(ui_, "sound.zip");
  package_commands::RunPendingJobs(ui_);
  operation_queue::WaitIdle();
  ASSERT_EQ(test_support::ReadBytes(Game(ahriTable)), "from a package");
  package_commands::Delete(ui_, "a.zip");
  operation_queue::WaitIdle();
  EXPECT_FALSE(FileExists(Skin("a.zip")));
  EXPECT_EQ(test_support::ReadBytes(Game(ahriTable)), "ahri,updated,table");
}

TEST_F(PackageCommandsTest, ShutdownEmptiesTheScratchFolderWhenIdle) {
  ASSERT_TRUE(test_support::WriteBytes(Scratch() + "\\left.txt", "x"));
  package_commands::Shutdown();
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
}

}  // namespace
