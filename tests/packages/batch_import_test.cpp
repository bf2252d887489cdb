// Several packages dropped at once: all of them or none.
#include "packages/batch_import.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "packages/drop_text.h"
#include "packages/package_import.h"
#include "tests/packages/package_fixture.h"

namespace {

using test_packages::PackageEntries;
using test_packages::Shown;
using test_support::FileExists;
using test_support::ReadBytes;

class BatchImportTest : public test_packages::PackageTest {
 protected:
  void Drop(const std::vector<std::string>& paths) {
    package_import::HandleDrop(ui_, drop_text::FromPaths(paths));
  }
  void ExpectRefused(std::string_view message, const std::map<std::string, std::string>& before) {
    EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(message), packages::kErrorBox}}));
    EXPECT_EQ(ui_.refreshes(), 0);
    EXPECT_EQ(GameFiles(), before);
  }
};

TEST_F(BatchImportTest, ImportsAllInOrderWithoutHeroNames) {
  std::string a = MakePackage("a.zip", PackageEntries("Game/DATA", "Ahri"));
  std::string b = MakePackage("b.zip", PackageEntries("DATA", "Aatrox"));
  auto expected = GameFiles();
  expected["Game\\Skins\\a.zip"] = ReadBytes(a);
  expected["Game\\Skins\\b.zip"] = ReadBytes(b);
  expected["Game\\ClientZips.txt"] = "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\nSkins\\b.zip";
  Drop({a, b});
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ui_.refreshes(), 1);
  // Loose champion files stay: the batch clears no data folder.
  EXPECT_EQ(GameFiles(), expected);
  EXPECT_EQ(HeroOf("a.zip"), "<none>");
  EXPECT_EQ(HeroOf("b.zip"), "<none>");
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
}

TEST_F(BatchImportTest, NameWithoutZipSuffixStopsBeforeUnpacking) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  std::string notes = Outside("下载\\notes.txt");
  ASSERT_TRUE(test_support::WriteBytes(notes, "notes"));
  ASSERT_TRUE(test_support::WriteBytes(Scratch() + "\\left.txt", "left by an earlier run"));
  auto before = GameFiles();
  Drop({a, notes});
  ExpectRefused(batch_import::kNotAllZip, before);
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{"left.txt"});
}

TEST_F(BatchImportTest, PackageWithoutLayoutStopsAll) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  std::string b = MakePackage("b.zip", PackageEntries("Other", "Ahri"));
  auto before = GameFiles();
  Drop({a, b});
  ExpectRefused(batch_import::kNotAllValid, before);
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
}

TEST_F(BatchImportTest, NonZipArchiveStopsAll) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  std::string b = Outside("下载\\b.zip");
  ASSERT_TRUE(test_support::WriteBytes(b, "not an archive"));
  auto before = GameFiles();
  Drop({a, b});
  ExpectRefused(batch_import::kNotAllValid, before);
}

// A good package dropped with a hostile or damaged one is not imported either.
TEST_F(BatchImportTest, HostileOrDamagedPackageStopsAll) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  auto hostile = PackageEntries("DATA", "Aatrox");
  hostile.push_back({"..\\..\\escape.txt", "x"});
  std::string b = MakePackage("b.zip", hostile);
  const std::string damaged = "stored bytes that get damaged";
  auto broken = PackageEntries("DATA", "Zed");
  broken.push_back({"DATA/Characters/Zed/zed.dds", damaged, false});
  std::string c = MakePackage("c.zip", broken);
  std::string bytes = ReadBytes(c);
  bytes[bytes.find(damaged) + 2] ^= 0x20;
  ASSERT_TRUE(test_support::WriteBytes(c, bytes));
  auto before = GameFiles();
  for (const std::string& bad : {b, c}) {
    ui_.Clear();
    Drop({a, bad});
    ExpectRefused(batch_import::kNotAllValid, before);
    EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
  }
}

// The mount list held open by the game: the batch's copies are taken back.
TEST_F(BatchImportTest, ListThatCannotBeWrittenTakesBackEveryCopy) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  std::string b = MakePackage("b.zip", PackageEntries("DATA", "Aatrox"));
  auto before = GameFiles();
  HANDLE held = CreateFileA(MountList().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Drop({a, b});
  CloseHandle(held);
  ExpectRefused(package_import::kMountFailed, before);
}

TEST_F(BatchImportTest, PackageAlreadyPresentStopsAll) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  std::string b = MakePackage("b.zip", PackageEntries("DATA", "Aatrox"));
  ASSERT_TRUE(test_support::WriteBytes(Skin("b.zip"), "older b"));
  auto before = GameFiles();
  Drop({a, b});
  ExpectRefused(batch_import::kSomeThere, before);
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
}

TEST_F(BatchImportTest, FolderOfThePackagesNameCountsAsPresent) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  std::string b = MakePackage("b.zip", PackageEntries("DATA", "Aatrox"));
  ASSERT_TRUE(test_support::MakeFolders(Skin("a.zip")));
  auto before = GameFiles();
  Drop({a, b});
  ExpectRefused(batch_import::kSomeThere, before);
}

TEST_F(BatchImportTest, FailedCopyTakesBackTheBatchsCopiesAndMountsNothing) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  std::string b = MakePackage("b.zip", PackageEntries("DATA", "Aatrox"));
  std::string c = MakePackage("c.zip", PackageEntries("DATA", "Zed"));
  ASSERT_TRUE(test_support::MakeFolders(Skin("c.zip.copying")));
  auto before = GameFiles();
  Drop({a, b, c});
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(package_import::kCopyFailed), packages::kErrorBox}}));
  EXPECT_EQ(GameFiles(), before);
  EXPECT_FALSE(FileExists(Skin("a.zip")));
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
}

TEST_F(BatchImportTest, StaleScratchContentCannotPassForAPackage) {
  // What a move into DATA leaves behind must not make a bad package pass.
  ASSERT_TRUE(test_support::MakeFolders(Scratch() + "\\b\\DATA\\Characters\\Ahri"));
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  std::string b = MakePackage("b", {{"readme.txt", "no layout"}});
  auto before = GameFiles();
  Drop({a, b});
  ExpectRefused(batch_import::kNotAllZip, before);
  ui_.Clear();
  std::string b2 = MakePackage("b.zip", {{"readme.txt", "no layout"}});
  ASSERT_TRUE(test_support::MakeFolders(Scratch() + "\\b.zip\\DATA\\Characters\\Ahri"));
  Drop({a, b2});
  ExpectRefused(batch_import::kNotAllValid, before);
}

// A batch asks once about each mounted package of its champions.
TEST_F(BatchImportTest, ChampionWithAMountedPackageAsksFirst) {
  package_import::HandleDrop(ui_, MakePackage("old.zip", PackageEntries("DATA", "Ahri", "old")));
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  std::string b = MakePackage("b.zip", PackageEntries("DATA", "Zed"));
  auto before = GameFiles();
  Drop({a, b});
  ASSERT_EQ(ui_.conflicts().size(), 1u);
  EXPECT_EQ(ui_.conflicts()[0].mountedSameHero, std::vector<std::string>{"old.zip"});
  EXPECT_EQ(GameFiles(), before);
  package_import::ConflictAnswers pause{{"old.zip"}};
  package_import::HandleDrop(ui_, drop_text::FromPaths({a, b}), &pause);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\nSkins\\b.zip");
}

}  // namespace
