// The snapshot of the player's character tree and the restore from it.
#include "packages/character_snapshot.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "packages/archive_extraction.h"
#include "tests/packages/package_fixture.h"

namespace {

using test_support::FileExists;
using test_support::FolderExists;
using test_support::ReadBytes;

// Checks what character_snapshot stores of a game's character tree and what a restore puts back.
// The fixture has already taken a snapshot of game() when a test starts, so tests that need a
// fresh one delete the file first. SnapshotPath takes no game folder: one snapshot exists at a
// time, and HasSnapshotOf tells whether it belongs to the game asked about. Contents are checked
// by unpacking the archive outside the game.
constexpr const char* kAhriTable = "Game\\DATA\\Characters\\Ahri\\Skins\\Base\\Sounds\\Ahri_Base_EventLookupTable.csv";

class CharacterSnapshotTest : public test_packages::PackageTest {};

TEST_F(CharacterSnapshotTest, HoldsTheFoldersAndSoundTablesOnly) {
  ASSERT_TRUE(character_snapshot::HasSnapshotOf(game()));
  std::string out = Outside("unpacked");
  ASSERT_EQ(archive_extraction::Extract(character_snapshot::SnapshotPath(), out), archive_extraction::Outcome::kOk);
  EXPECT_EQ(ReadBytes(out + "\\Characters\\Ahri\\Skins\\Base\\Sounds\\Ahri_Base_EventLookupTable.csv"),
            "ahri,stock,table");
  EXPECT_TRUE(FolderExists(out + "\\Characters\\Aatrox\\Skins\\Base\\Sounds"));
  // The texture is in the game folder but not in the snapshot, which keeps folders and sound
  // tables.
  EXPECT_FALSE(FileExists(out + "\\Characters\\Ahri\\Ahri.dds"));
  EXPECT_FALSE(FolderExists(out + "\\Particles"));
}

TEST_F(CharacterSnapshotTest, IsTakenOncePerGameFolder) {
  std::string before = ReadBytes(character_snapshot::SnapshotPath());
  // With the table changed, a second snapshot would differ, so equal bytes below show that the
  // file was not written again.
  ASSERT_TRUE(test_support::WriteBytes(Game(kAhriTable), "changed later"));
  EXPECT_TRUE(character_snapshot::TakeIfMissing(game()));
  EXPECT_EQ(ReadBytes(character_snapshot::SnapshotPath()), before);

  // Another game folder gets its own snapshot.
  std::string other = Outside("其他游戏");
  ASSERT_TRUE(test_support::MakeFolders(other + "\\Game\\DATA\\Characters\\Zed"));
  ASSERT_TRUE(test_support::WriteBytes(other + "\\Game\\DATA\\Characters\\Zed\\Zed_Base_EventLookupTable.csv", "z"));
  EXPECT_TRUE(character_snapshot::TakeIfMissing(other));
  EXPECT_TRUE(character_snapshot::HasSnapshotOf(other));
  // The snapshot of the other game took the place of this one's at the same path.
  EXPECT_FALSE(character_snapshot::HasSnapshotOf(game()));
  EXPECT_FALSE(FileExists(character_snapshot::SnapshotPath() + ".writing"));
}

// A table that cannot be read (held open without sharing) is left out; the
// snapshot is still taken and holds everything else.
TEST_F(CharacterSnapshotTest, UnreadableTableIsLeftOutNotTheWholeSnapshot) {
  DeleteFileA(character_snapshot::SnapshotPath().c_str());
  // A share mode of 0 makes any other attempt to open the table fail until the handle is closed.
  HANDLE held = CreateFileA(Game(kAhriTable).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  bool taken = character_snapshot::TakeIfMissing(game());
  // Closed before the assertion, which would otherwise leave the test with the table still locked.
  CloseHandle(held);
  ASSERT_TRUE(taken);
  std::string out = Outside("unpacked");
  ASSERT_EQ(archive_extraction::Extract(character_snapshot::SnapshotPath(), out), archive_extraction::Outcome::kOk);
  EXPECT_FALSE(FileExists(out + "\\Characters\\Ahri\\Skins\\Base\\Sounds\\Ahri_Base_EventLookupTable.csv"));
  EXPECT_EQ(ReadBytes(out + "\\Characters\\Aatrox\\Skins\\Base\\Sounds\\Aatrox_Base_EventLookupTable.csv"),
            "aatrox,stock");
}

TEST_F(CharacterSnapshotTest, NoCharacterFolderNoSnapshot) {
  // An existing snapshot of this game would make TakeIfMissing return true without looking at the
  // character folder.
  DeleteFileA(character_snapshot::SnapshotPath().c_str());
  test_support::RemoveTree(Game("Game\\DATA\\Characters"));
  EXPECT_FALSE(character_snapshot::TakeIfMissing(game()));
  EXPECT_FALSE(FileExists(character_snapshot::SnapshotPath()));
}

TEST_F(CharacterSnapshotTest, RestorePutsTheTreeBackAndKeepsOtherFiles) {
  test_support::RemoveTree(Game("Game\\DATA\\Characters\\Ahri"));
  // This file is not in the snapshot, so it survives only if the restore merges into the folder
  // and does not replace it.
  ASSERT_TRUE(test_support::WriteBytes(Game("Game\\DATA\\Characters\\Aatrox\\user.txt"), "mine"));
  // A leftover in the scratch folder must be gone after the restore, along with whatever the
  // restore itself unpacks there.
  ASSERT_TRUE(test_support::WriteBytes(Scratch() + "\\left.txt", "x"));
  character_snapshot::Restore(game());
  EXPECT_EQ(ReadBytes(Game(kAhriTable)), "ahri,stock,table");
  EXPECT_EQ(ReadBytes(Game("Game\\DATA\\Characters\\Aatrox\\user.txt")), "mine");
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
}

// Two cases run in turn: first the snapshot belongs to another game, then there is none. Ahri's
// folder is removed before the listing is taken, so a restore from the wrong snapshot, or one that
// recreated the folder's files, would change the list.
TEST_F(CharacterSnapshotTest, WithoutSnapshotOfThisGameRestoreWritesNothing) {
  std::string other = Outside("其他游戏");
  ASSERT_TRUE(test_support::MakeFolders(other + "\\Game\\DATA\\Characters\\Zed"));
  ASSERT_TRUE(character_snapshot::TakeIfMissing(other));
  test_support::RemoveTree(Game("Game\\DATA\\Characters\\Ahri"));
  auto before = GameFiles();
  character_snapshot::Restore(game());
  EXPECT_EQ(GameFiles(), before);
  DeleteFileA(character_snapshot::SnapshotPath().c_str());
  character_snapshot::Restore(game());
  EXPECT_EQ(GameFiles(), before);
}

}  // namespace
