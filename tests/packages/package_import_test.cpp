// Dropping one package: the checks, their messages, and what a successful
// import changes in the game folder (and nothing else).
#include "packages/package_import.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/mount_list.h"
#include "packages/archive_extraction.h"
#include "packages/central_directory.h"
#include "packages/champion_backup.h"
#include "packages/contents_cache.h"
#include "packages/package_refusal.h"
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

// The refusal of a damaged package: what is wrong, with which entry.
Shown Refused(std::string package, archive_extraction::Outcome outcome, std::string entry) {
  archive_extraction::Failure failure{outcome, std::move(entry), false};
  bool unreadable = outcome == archive_extraction::Outcome::kUnreadable;
  return {package_refusal::Refusal(package, failure, package_import::kIncompatible),
          unreadable ? packages::kPlainBox : packages::kErrorBox};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackageRefusal,
    testing::Values(
        RefusalCase{{"rar_after_zip"}, "skin.zip.rar", PackageEntries("DATA", "Ahri"),
                    {std::string(package_import::kNotZip), packages::kErrorBox}},
        // The incompatibility message that a non-archive has always had, with
        // the cause below it.
        RefusalCase{{"not_a_zip_archive"}, "fake.zip", {}, Refused("fake.zip", archive_extraction::Outcome::kUnreadable, "")},
        RefusalCase{{"wrong_layout"}, "wrong.zip", PackageEntries("Stuff", "Ahri"), kIncompatible},
        RefusalCase{{"no_champion_folder"}, "empty.zip", {{"DATA/Characters/readme.txt", "no champion here"}},
                    kIncompatible},
        RefusalCase{{"no_champion_folder_game_layout"}, "empty2.zip", {{"Game/DATA/Characters/", ""}}, kIncompatible},
        RefusalCase{{"only_dot_folder"}, "dot.zip", {{"DATA/Characters/.git/x", "x"}}, kIncompatible},
        RefusalCase{{"control_byte_in_a_name"}, "tab.zip",
                    {{"DATA/Characters/Ahri/a.dds", "a"}, {"DATA/Characters/Ahri/b\tc.dds", "b"}},
                    Refused("tab.zip", archive_extraction::Outcome::kUnsafeEntry, "DATA/Characters/Ahri/b\tc.dds")},
        RefusalCase{{"traversal_name"}, "escape.zip",
                    {{"DATA/Characters/Ahri/a.dds", "a"}, {"../../英雄联盟/Game/ClientZips.txt", "overwritten"}},
                    Refused("escape.zip", archive_extraction::Outcome::kUnsafeEntry, "../../英雄联盟/Game/ClientZips.txt")},
        RefusalCase{{"name_not_in_code_page"}, "emoji.zip",
                    {{"DATA/Characters/Ahri/a.dds", "a"}, {"DATA/Characters/Ahri/\xF0\x9F\x98\x80.dds", "b", true, true}},
                    Refused("emoji.zip", archive_extraction::Outcome::kNameNotGbk, "DATA/Characters/Ahri/??.dds")}),
    test_support::CaseName());

// A whole package the game cannot read: downloading it again would give
// the same file, so the box says how to pack it instead.
class UnreadableDataImport : public test_packages::PackageTest,
                             public testing::WithParamInterface<test_packages::UnreadableKind> {};

TEST_P(UnreadableDataImport, IsRefusedWithHowToPackIt) {
  std::string path = MakePackage("packed.zip", test_packages::UnreadableEntries(GetParam(), "Ahri"));
  auto before = GameFiles();
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{"皮肤包未导入。\r\n\r\n皮肤包：packed.zip\r\n文件：" +
                                                   test_packages::UnreadableEntry("Ahri") + "\r\n原因：" + GetParam().words,
                                               packages::kErrorBox}}));
  EXPECT_EQ(ui_.refreshes(), 0);
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableDataImport, testing::ValuesIn(test_packages::kUnreadableKinds),
                         [](const auto& info) { return std::string(info.param.name); });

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
// entry whose data cannot be inflated, is refused whole, no question asked:
// nothing of it is imported.
// Bytes in front of an archive. Where its offsets do not count them (a stub
// and an archive only joined: minizip makes up for them, 7-Zip refuses the
// file) the copy in Skins is the archive without them; where they do (a
// self-extractor made with `zip -A`) the file is copied whole. Either way
// the copy is a plain archive to every reader.
struct PrefixCase : test_support::NamedCase {
  std::string prefix;
  bool adjusted;
};

class BytesInFront : public test_packages::PackageTest, public testing::WithParamInterface<PrefixCase> {};

TEST_P(BytesInFront, TheCopyIsAnArchiveEveryReaderReads) {
  const std::string archive = ReadBytes(MakePackage("plain.zip", PackageEntries("DATA", "Ahri")));
  const std::string whole = test_packages::WithPrefix(archive, GetParam().prefix, GetParam().adjusted);
  const std::string path = Outside("sfx.zip");
  ASSERT_TRUE(test_support::WriteBytes(path, whole));
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\sfx.zip");
  EXPECT_EQ(ReadBytes(Skin("sfx.zip")), GetParam().adjusted ? whole : archive);
  EXPECT_FALSE(test_support::FileExists(Skin("sfx.zip") + std::string(package_import::kCopySuffix)));

  // Read back: the directory where the end record says, and every entry.
  EXPECT_EQ(central_directory::BytesInFront(Skin("sfx.zip")), uint64_t{0});
  package_contents::Contents contents = central_directory::Read(Skin("sfx.zip"));
  EXPECT_TRUE(contents.readable);
  EXPECT_EQ(contents.heroFolder, "Ahri");
  ASSERT_EQ(archive_extraction::Extract(Skin("sfx.zip"), Outside("unpacked")), archive_extraction::Outcome::kOk);
  EXPECT_EQ(ReadBytes(Outside("unpacked\\DATA\\Characters\\Ahri\\Skins\\Ahri.dds")),
            PackageEntries("DATA", "Ahri")[2].data);
}

INSTANTIATE_TEST_SUITE_P(Cases, BytesInFront,
                         testing::Values(PrefixCase{{"none"}, "", false},
                                         PrefixCase{{"joined_stub"}, "MZ stub " + std::string(5000, '\x90'), false},
                                         PrefixCase{{"adjusted_self_extractor"}, "MZ stub " + std::string(5000, '\x90'),
                                                    true}),
                         test_support::CaseName());

// A directory stated to lie further on than it can: damaged, and refused
// as before.
TEST_F(PackageImportTest, DirectoryOffsetBeyondTheEndRecordIsRefused) {
  std::string bytes = ReadBytes(MakePackage("plain.zip", PackageEntries("DATA", "Ahri")));
  size_t end = bytes.rfind("PK\x05\x06");
  ASSERT_NE(end, std::string::npos);
  // The stated offset, 40 more.
  uint32_t offset = 0;
  for (int i = 3; i >= 0; --i) offset = offset << 8 | static_cast<unsigned char>(bytes[end + 16 + i]);
  offset += 40;
  for (int i = 0; i < 4; ++i) bytes[end + 16 + i] = static_cast<char>(offset >> (8 * i));
  const std::string path = Outside("beyond.zip");
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  auto before = GameFiles();
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{Refused("beyond.zip", archive_extraction::Outcome::kUnreadable, "")});
  EXPECT_EQ(GameFiles(), before);
}

TEST_F(PackageImportTest, HostileOrDamagedPackageIsRefusedWhole) {
  for (const char* kind : {"escape", "damaged"}) {
    auto entries = PackageEntries("DATA", "Ahri");
    std::string damaged;
    for (int i = 0; i < 3000; ++i) damaged += std::to_string(i * 7) + ";";
    if (std::string(kind) == "escape") {
      entries.push_back({"../../英雄联盟/Game/ClientZips.txt", "overwritten"});
    } else {
      entries.push_back({"DATA/Characters/Ahri/damaged.dds", damaged, true});
    }
    std::string path = MakePackage(std::string(kind) + ".zip", entries);
    std::string bytes = ReadBytes(path);
    if (std::string(kind) == "damaged") {
      // Inside the last entry's deflated data, which then cannot be inflated.
      size_t at = bytes.rfind("DATA/Characters/Ahri/damaged.dds", bytes.find("PK\x01\x02")) + 40;
      for (size_t i = 0; i < 16; ++i) bytes[at + i] = static_cast<char>(0xFF);
      ASSERT_TRUE(test_support::WriteBytes(path, bytes));
    }
    auto before = GameFiles();
    ui_.Clear();
    ui_.answer = IDYES;
    HandleDrop(ui_, path);
    ASSERT_EQ(ui_.shown().size(), 1u) << kind;
    EXPECT_EQ(ui_.shown()[0].flags, packages::kErrorBox) << kind;
    EXPECT_NE(ui_.shown()[0].text.find(std::string(kind) == "escape" ? package_refusal::kUnsafeNameWords
                                                                      : package_refusal::kChecksumWords),
              std::string::npos)
        << ui_.shown()[0].text;
    EXPECT_EQ(GameFiles(), before) << kind;
    EXPECT_EQ(ScratchEntries(), std::vector<std::string>{}) << kind;
    EXPECT_EQ(StrayEntries(), std::vector<std::string>{}) << kind;
  }
}

// A package whose only fault is a wrong checksum on an entry may go in on
// the player's word: asked with No as the default; No changes nothing, Yes
// imports it as it is and the check will list it as damaged.
TEST_F(PackageImportTest, ChecksumOnlyPackageIsAskedAbout) {
  auto entries = PackageEntries("DATA", "Ahri");
  const std::string data = "stored bytes whose checksum will not match";
  entries.push_back({"DATA/Characters/Ahri/flipped.dds", data, false});
  std::string path = MakePackage("crc.zip", entries);
  std::string bytes = ReadBytes(path);
  bytes[bytes.find(data) + 4] ^= 0x20;
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));

  auto before = GameFiles();
  ui_.answer = IDNO;
  HandleDrop(ui_, path);
  ASSERT_EQ(ui_.shown().size(), 1u);
  EXPECT_EQ(ui_.shown()[0], (Shown{package_refusal::ImportAnywayQuestion("crc.zip", "DATA/Characters/Ahri/flipped.dds"),
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2}));
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});

  ui_.Clear();
  ui_.answer = IDYES;
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown().size(), 1u);
  EXPECT_EQ(ReadBytes(Skin("crc.zip")), bytes);
  EXPECT_TRUE(mount_list::IsMounted(ReadBytes(MountList()), "crc.zip"));
  EXPECT_EQ(HeroOf("crc.zip"), "九尾妖狐 - 阿狸");
  EXPECT_EQ(contents_cache::Shared().DamagedEntry(Skin("crc.zip")), "DATA/Characters/Ahri/flipped.dds");
}

// Asked after the conflict question, in the run that imports: once.
TEST_F(PackageImportTest, ChecksumQuestionComesOnceAfterTheConflicts) {
  HandleDrop(ui_, MakePackage("a.zip", PackageEntries("DATA", "Ahri", "first")));
  auto entries = PackageEntries("DATA", "Ahri", "second");
  const std::string data = "stored bytes whose checksum will not match";
  entries.push_back({"DATA/Characters/Ahri/flipped.dds", data, false});
  std::string path = MakePackage("b.zip", entries);
  std::string bytes = ReadBytes(path);
  bytes[bytes.find(data) + 4] ^= 0x20;
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  ui_.Clear();
  HandleDrop(ui_, path);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  ASSERT_EQ(ui_.conflicts().size(), 1u);
  package_import::ConflictAnswers keepBoth;
  HandleDrop(ui_, path, &keepBoth);
  ASSERT_EQ(ui_.shown().size(), 1u);
  EXPECT_NE(ui_.shown()[0].text.find("仍要导入吗？"), std::string::npos);
  EXPECT_TRUE(test_support::FileExists(Skin("b.zip")));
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
  std::string flattened = a + "D:\\b.zip";
  HandleDrop(ui_, a + "\r\nD:\\b.zip\r\n");
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{Refused(package_import::PackageName(flattened),
                                                    archive_extraction::Outcome::kUnreadable, "")});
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

// A package of another champion that replaces a file a mounted package
// replaces with other bytes conflicts too; the same bytes do not.
TEST_F(PackageImportTest, SharedFileOfAnotherChampionAsks) {
  auto ahri = PackageEntries("DATA", "Ahri");
  ahri.push_back({"DATA/Particles/common.troybin", "ahri's version"});
  HandleDrop(ui_, MakePackage("a.zip", ahri));
  auto zed = PackageEntries("DATA", "Zed");
  zed.push_back({"DATA/Particles/common.troybin", "zed's version"});
  std::string z = MakePackage("z.zip", zed);
  ui_.Clear();
  HandleDrop(ui_, z);
  ASSERT_EQ(ui_.conflicts().size(), 1u);
  const packages::ConflictQuestion question = ui_.conflicts()[0];
  EXPECT_EQ(question.mountedSameHero, std::vector<std::string>{"a.zip"});
  ASSERT_EQ(question.pairs.size(), 1u);
  EXPECT_EQ(question.pairs[0].first, "a.zip");
  EXPECT_EQ(question.pairs[0].second, "z.zip");
  EXPECT_EQ(question.pairs[0].firstHero, "九尾妖狐 - 阿狸");
  EXPECT_EQ(question.pairs[0].secondHero, "影流之主 - 劫");
  EXPECT_FALSE(question.pairs[0].sameHero);
  EXPECT_EQ(question.pairs[0].differingFiles, 1u);
  std::string asked = package_import::ConflictQuestionText(question.pairs[0]);
  EXPECT_NE(asked.find("a.zip"), std::string::npos);
  EXPECT_EQ(asked.find("common.troybin"), std::string::npos) << asked;

  auto same = PackageEntries("DATA", "Annie");
  same.push_back({"DATA/Particles/common.troybin", "ahri's version"});
  ui_.Clear();
  HandleDrop(ui_, MakePackage("same.zip", same));
  EXPECT_TRUE(ui_.conflicts().empty());
  EXPECT_TRUE(test_support::FileExists(Skin("same.zip")));
}

}  // namespace
