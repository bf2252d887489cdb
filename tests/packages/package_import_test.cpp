// Dropping one package: the checks, their messages, and what a successful
// import changes in the game folder (and nothing else).
#include "packages/package_import.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "packages/champion_backup.h"
#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

namespace {

using package_import::HandleDrop;
using test_packages::PackageEntries;
using test_packages::Shown;
using test_support::ReadBytes;

constexpr const char* kAhriTable = "Game\\DATA\\Characters\\Ahri\\Skins\\Base\\Sounds\\Ahri_Base_EventLookupTable.csv";

class PackageImportTest : public test_packages::PackageTest {
 protected:
  // What the game folder holds after a successful import of the package
  // `path` under `name` that clears the data folder of Ahri.
  std::map<std::string, std::string> AfterAhriImport(const std::map<std::string, std::string>& before,
                                                     const std::string& path, const std::string& name,
                                                     const std::string& mountList) {
    auto expected = before;
    expected.erase("Game\\DATA\\Characters\\Ahri\\Ahri.dds");
    expected["Game\\Skins\\" + name] = ReadBytes(path);
    expected["Game\\ClientZips.txt"] = mountList;
    return expected;
  }
};

TEST_F(PackageImportTest, ImportsGameDataLayout) {
  std::string path = MakePackage("a.zip", PackageEntries("Game/DATA", "Ahri"));
  auto before = GameFiles();
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ui_.refreshes(), 1);
  EXPECT_EQ(GameFiles(), AfterAhriImport(before, path, "a.zip", "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip"));
  EXPECT_EQ(HeroOf("a.zip"), "九尾妖狐 - 阿狸");
  EXPECT_EQ(ReadBytes(Game(kAhriTable)), "ahri,stock,table");
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
}

TEST_F(PackageImportTest, ImportsDataLayout) {
  std::string path = MakePackage("b.zip", PackageEntries("DATA", "ahri"));
  auto before = GameFiles();
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(GameFiles(), AfterAhriImport(before, path, "b.zip", "Aatrox.zip\r\nYasuo.zip\r\nSkins\\b.zip"));
  EXPECT_EQ(HeroOf("b.zip"), "九尾妖狐 - 阿狸");
}

TEST_F(PackageImportTest, BothLayoutsTakeTheHeroFromGameData) {
  auto entries = PackageEntries("DATA", "Aatrox");
  for (auto& e : PackageEntries("Game/DATA", "Ahri")) entries.push_back(e);
  std::string path = MakePackage("both.zip", entries);
  HandleDrop(ui_, path);
  EXPECT_EQ(HeroOf("both.zip"), "九尾妖狐 - 阿狸");
  EXPECT_FALSE(test_support::FileExists(Game("Game\\DATA\\Characters\\Ahri\\Ahri.dds")));
  EXPECT_TRUE(test_support::FileExists(Game("Game\\DATA\\Characters\\Aatrox\\Aatrox.dds")));
}

TEST_F(PackageImportTest, UpperCaseSuffixIsAccepted) {
  std::string path = MakePackage("a.ZIP", PackageEntries("DATA", "Ahri"));
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  // The title keeps its ".ZIP", which is not ".zip".
  std::string name = package_import::PackageName(path);
  EXPECT_EQ(name, "a.ZIP.zip");
  EXPECT_TRUE(test_support::FileExists(Skin(name)));
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\" + name);
}

TEST_F(PackageImportTest, ChineseNameAndUnknownHero) {
  std::string path = MakePackage("新皮肤 包.zip", PackageEntries("DATA", "Kindred"));
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_TRUE(test_support::FileExists(Skin("新皮肤 包.zip")));
  // The key is there, with an empty value.
  EXPECT_EQ(HeroOf("新皮肤 包.zip"), "");
}

TEST_F(PackageImportTest, EmptyMountListGetsALineBreakFirst) {
  ASSERT_TRUE(test_support::WriteBytes(MountList(), ""));
  HandleDrop(ui_, MakePackage("a.zip", PackageEntries("DATA", "Ahri")));
  EXPECT_EQ(ReadBytes(MountList()), "\r\nSkins\\a.zip");
}

TEST_F(PackageImportTest, MissingSkinsFolderIsCreated) {
  test_support::RemoveTree(Game("Game\\Skins"));
  HandleDrop(ui_, MakePackage("a.zip", PackageEntries("DATA", "Ahri")));
  EXPECT_TRUE(test_support::FileExists(Skin("a.zip")));
}

struct RefusalCase : test_support::NamedCase {
  std::string fileName;
  std::vector<test_packages::ZipEntry> entries;  // empty: not a ZIP archive
  Shown message;
};

class PackageRefusal : public test_packages::PackageTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(PackageRefusal, ShowsItsMessageAndChangesNothing) {
  const RefusalCase& c = GetParam();
  std::string path;
  if (c.entries.empty()) {
    path = Outside(c.fileName);
    ASSERT_TRUE(test_support::WriteBytes(path, "Rar!\x1A\x07 not a zip archive"));
  } else {
    path = MakePackage(c.fileName, c.entries);
  }
  auto before = GameFiles();
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{c.message});
  EXPECT_EQ(ui_.refreshes(), 0);
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
}

const Shown kIncompatible{std::string(package_import::kIncompatible), packages::kPlainBox};

INSTANTIATE_TEST_SUITE_P(
    Cases, PackageRefusal,
    testing::Values(
        RefusalCase{{"rar_after_zip"}, "skin.zip.rar", PackageEntries("DATA", "Ahri"),
                    {std::string(package_import::kNotZip), packages::kErrorBox}},
        RefusalCase{{"not_a_zip_archive"}, "fake.zip", {}, kIncompatible},
        RefusalCase{{"wrong_layout"}, "wrong.zip", PackageEntries("Stuff", "Ahri"), kIncompatible},
        RefusalCase{{"no_champion_folder"}, "empty.zip", {{"DATA/Characters/readme.txt", "no champion here"}},
                    kIncompatible},
        RefusalCase{{"no_champion_folder_game_layout"}, "empty2.zip", {{"Game/DATA/Characters/", ""}}, kIncompatible},
        RefusalCase{{"only_dot_folder"}, "dot.zip", {{"DATA/Characters/.git/x", "x"}}, kIncompatible},
        RefusalCase{{"control_byte_in_a_name"}, "tab.zip",
                    {{"DATA/Characters/Ahri/a.dds", "a"}, {"DATA/Characters/Ahri/b\tc.dds", "b"}}, kIncompatible}),
    test_support::CaseName());

TEST_F(PackageImportTest, SecondDropOfTheSamePackageIsRefused) {
  std::string path = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  HandleDrop(ui_, path);
  // Loose files put there later must survive the refused drop.
  ASSERT_TRUE(test_support::WriteBytes(Game("Game\\DATA\\Characters\\Ahri\\Ahri.dds"), "moved into DATA"));
  auto before = GameFiles();
  ui_.Clear();
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(package_import::kAlreadyThere), packages::kErrorBox}}));
  EXPECT_EQ(GameFiles(), before);
}

TEST_F(PackageImportTest, FailedCopyIsReportedAndNothingIsMounted) {
  std::string path = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  // A folder in the way of the copy's temporary name makes the copy fail.
  ASSERT_TRUE(test_support::MakeFolders(Skin("a.zip.copying")));
  auto before = GameFiles();
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(package_import::kCopyFailed), packages::kErrorBox}}));
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(HeroOf("a.zip"), "<none>");
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
}

// A package with one entry that would land outside its folder, or with one
// damaged entry, is refused whole: nothing of it is imported.
TEST_F(PackageImportTest, HostileOrDamagedPackageIsRefusedWhole) {
  for (const char* kind : {"escape", "damaged"}) {
    auto entries = PackageEntries("DATA", "Ahri");
    const std::string damaged = "these stored bytes will be damaged";
    if (std::string(kind) == "escape") {
      entries.push_back({"../../英雄联盟/Game/ClientZips.txt", "overwritten"});
    } else {
      entries.push_back({"DATA/Characters/Ahri/damaged.dds", damaged, false});
    }
    std::string path = MakePackage(std::string(kind) + ".zip", entries);
    std::string bytes = ReadBytes(path);
    if (size_t at = bytes.find(damaged); at != std::string::npos) {
      bytes[at + 3] ^= 0x20;
      ASSERT_TRUE(test_support::WriteBytes(path, bytes));
    }
    auto before = GameFiles();
    ui_.Clear();
    HandleDrop(ui_, path);
    EXPECT_EQ(ui_.shown(), std::vector<Shown>{kIncompatible}) << kind;
    EXPECT_EQ(GameFiles(), before) << kind;
    EXPECT_EQ(ScratchEntries(), std::vector<std::string>{}) << kind;
    EXPECT_EQ(StrayEntries(), std::vector<std::string>{}) << kind;
  }
}

// Loose files in the champion's data folder go into its backup, not away.
TEST_F(PackageImportTest, ChampionDataFolderIsBackedUp) {
  ASSERT_TRUE(test_support::WriteBytes(Game("Game\\DATA\\Characters\\Ahri\\loose.dds"), "from 移至DATA"));
  HandleDrop(ui_, MakePackage("a.zip", PackageEntries("DATA", "Ahri")));
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_FALSE(test_support::FileExists(Game("Game\\DATA\\Characters\\Ahri\\loose.dds")));
  ASSERT_EQ(BackupsOf("Ahri").size(), 1u);
  EXPECT_EQ(ReadBytes(BackupsOf("Ahri")[0] + "\\loose.dds"), "from 移至DATA");
  EXPECT_EQ(ReadBytes(Game(kAhriTable)), "ahri,stock,table");
}

// When the champion's folder cannot be backed up, or the mount list cannot
// be written, the import is taken back: the game is as it was.
TEST_F(PackageImportTest, ImportThatCannotFinishLeavesTheGameAsItWas) {
  for (const char* blocker : {"backup", "mount list"}) {
    auto before = GameFiles();
    std::string path = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
    HANDLE held = INVALID_HANDLE_VALUE;
    Shown expected{std::string(package_import::kMountFailed), packages::kErrorBox};
    if (std::string(blocker) == "backup") {
      ASSERT_TRUE(test_support::WriteBytes(champion_backup::Folder(), "in the way"));
      expected = {champion_backup::FailedMessage("a.zip"), packages::kErrorBox};
    } else {
      held = CreateFileA(MountList().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    ui_.Clear();
    HandleDrop(ui_, path);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    DeleteFileA(champion_backup::Folder().c_str());
    EXPECT_EQ(ui_.shown(), std::vector<Shown>{expected}) << blocker;
    EXPECT_EQ(GameFiles(), before) << blocker;
    EXPECT_EQ(ScratchEntries(), std::vector<std::string>{}) << blocker;
  }
}

TEST_F(PackageImportTest, DropsOnDifferentDrivesReadAsOneFile) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  auto before = GameFiles();
  HandleDrop(ui_, a + "\r\nD:\\b.zip\r\n");
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{kIncompatible});
  EXPECT_EQ(GameFiles(), before);
}

// A second package of a champion that has one mounted is not imported until
// the player has answered; then the answer decides whether the first one is
// paused in the same write of the list.
TEST_F(PackageImportTest, SecondPackageOfAChampionAsksAboutTheFirst) {
  HandleDrop(ui_, MakePackage("a.zip", PackageEntries("DATA", "Ahri", "first")));
  std::string b = MakePackage("b.zip", PackageEntries("Game/DATA", "Ahri", "second"));
  auto before = GameFiles();
  HandleDrop(ui_, b);
  ASSERT_EQ(ui_.conflicts().size(), 1u);
  EXPECT_EQ(ui_.conflicts()[0].droppedText, b);
  EXPECT_EQ(ui_.conflicts()[0].mountedSameHero, std::vector<std::string>{"a.zip"});
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});

  package_import::ConflictAnswers pauseFirst{{"a.zip"}};
  HandleDrop(ui_, b, &pauseFirst);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\b.zip");
  EXPECT_TRUE(test_support::FileExists(Skin("a.zip")));
  EXPECT_EQ(ui_.conflicts().size(), 1u);
}

TEST_F(PackageImportTest, AnsweringNoKeepsBothMounted) {
  HandleDrop(ui_, MakePackage("a.zip", PackageEntries("DATA", "Ahri", "first")));
  package_import::ConflictAnswers keepBoth;
  HandleDrop(ui_, MakePackage("b.zip", PackageEntries("DATA", "Ahri", "second")), &keepBoth);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\nSkins\\b.zip");
  // Another champion, or a paused package of the same one, asks nothing.
  ui_.Clear();
  HandleDrop(ui_, MakePackage("c.zip", PackageEntries("DATA", "Aatrox")));
  EXPECT_TRUE(ui_.conflicts().empty());
}

}  // namespace
