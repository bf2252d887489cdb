// Several packages dropped at once: all of them or none.
#include "packages/batch_import.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/mount_list.h"
#include "packages/contents_cache.h"
#include "packages/drop_text.h"
#include "packages/package_import.h"
#include "packages/package_refusal.h"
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

// Each package's champion is recorded as a single import records it.
TEST_F(BatchImportTest, ImportsAllInOrderAndRecordsTheirHeroes) {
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
  EXPECT_EQ(HeroOf("a.zip"), "九尾妖狐 - 阿狸");
  EXPECT_EQ(HeroOf("b.zip"), "暗裔剑魔 - 亚托克斯");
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
  // The words players know, then the package and what is wrong with it.
  ExpectRefused(std::string(batch_import::kNotAllValid) + "\r\n\r\n" +
                    package_refusal::Detail("b.zip", {archive_extraction::Outcome::kUnreadable, "", false}),
                before);
}

// A good package dropped with a hostile or damaged one is not imported
// either; the box names the bad one.
TEST_F(BatchImportTest, HostileOrDamagedPackageStopsAll) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  auto hostile = PackageEntries("DATA", "Aatrox");
  hostile.push_back({"..\\..\\escape.txt", "x"});
  std::string b = MakePackage("b.zip", hostile);
  // A stored entry whose stated size is more than it holds: it ends early.
  const std::string data = "stored bytes that end early";
  auto broken = PackageEntries("DATA", "Zed");
  broken.push_back({"DATA/Characters/Zed/zed.dds", data, false});
  std::string c = MakePackage("c.zip", broken);
  std::string bytes = ReadBytes(c);
  size_t central = bytes.find("PK\x01\x02");
  size_t local = bytes.rfind("PK\x03\x04", bytes.find(data));
  size_t entry = bytes.rfind("PK\x01\x02");  // the last entry's directory record
  ASSERT_NE(central, std::string::npos);
  bytes[local + 22] = static_cast<char>(bytes[local + 22] + 1);
  bytes[entry + 24] = static_cast<char>(bytes[entry + 24] + 1);
  ASSERT_TRUE(test_support::WriteBytes(c, bytes));
  auto before = GameFiles();
  for (const auto& [bad, entryName, outcome] :
       {std::tuple{b, std::string("..\\..\\escape.txt"), archive_extraction::Outcome::kUnsafeEntry},
        std::tuple{c, std::string("DATA/Characters/Zed/zed.dds"), archive_extraction::Outcome::kDamaged}}) {
    ui_.Clear();
    Drop({a, bad});
    ExpectRefused(std::string(batch_import::kNotAllValid) + "\r\n\r\n" +
                      package_refusal::Detail(package_import::PackageName(bad), {outcome, entryName, false}),
                  before);
    EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
  }
}

// A package the game cannot read stops the batch with the words of a
// single import: how to pack it, not to download it again. Stored and
// deflated packages beside it go in once it is left out.
TEST_F(BatchImportTest, PackageTheGameCannotReadStopsAllWithHowToPackIt) {
  auto stored = PackageEntries("DATA", "Ahri");
  for (auto& entry : stored) entry.deflate = false;
  std::string a = MakePackage("a.zip", stored);
  std::string b = MakePackage("b.zip", PackageEntries("DATA", "Aatrox"));
  auto before = GameFiles();
  for (const test_packages::UnreadableKind& kind : test_packages::kUnreadableKinds) {
    SCOPED_TRACE(kind.name);
    std::string bad = MakePackage(std::string(kind.name) + ".zip", test_packages::UnreadableEntries(kind, "Zed"));
    ui_.Clear();
    Drop({a, bad, b});
    ExpectRefused(std::string(batch_import::kNotAllValid) + "\r\n\r\n皮肤包：" + kind.name + ".zip\r\n文件：" +
                      test_packages::UnreadableEntry("Zed") + "\r\n原因：" + kind.words,
                  before);
    EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});
  }
  ui_.Clear();
  Drop({a, b});
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\nSkins\\b.zip");
  EXPECT_EQ(ReadBytes(Skin("a.zip")), ReadBytes(a));
}

// Bytes in front of an archive that its offsets do not count are left out
// of its copy; a self-extractor whose offsets count them is copied whole.
TEST_F(BatchImportTest, BytesInFrontThatTheOffsetsDoNotCountAreLeftOut) {
  const std::string stub = "MZ stub " + std::string(3000, '\x90');
  const std::string archiveA = ReadBytes(MakePackage("plain-a.zip", PackageEntries("DATA", "Ahri")));
  const std::string archiveB = ReadBytes(MakePackage("plain-b.zip", PackageEntries("DATA", "Aatrox")));
  const std::string joined = test_packages::WithPrefix(archiveA, stub, false);
  const std::string adjusted = test_packages::WithPrefix(archiveB, stub, true);
  ASSERT_TRUE(test_support::WriteBytes(Outside("a.zip"), joined));
  ASSERT_TRUE(test_support::WriteBytes(Outside("b.zip"), adjusted));
  Drop({Outside("a.zip"), Outside("b.zip")});
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\nSkins\\b.zip");
  EXPECT_EQ(ReadBytes(Skin("a.zip")), archiveA);
  EXPECT_EQ(ReadBytes(Skin("b.zip")), adjusted);
}

// Packages whose only fault is a wrong checksum: one question for the
// batch, No the default; No imports nothing, Yes the whole batch as it is.
TEST_F(BatchImportTest, ChecksumOnlyPackagesAreAskedAboutOnce) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri"));
  const std::string data = "stored bytes whose checksum will not match";
  auto entries = PackageEntries("DATA", "Zed");
  entries.push_back({"DATA/Characters/Zed/flipped.dds", data, false});
  std::string c = MakePackage("c.zip", entries);
  std::string bytes = ReadBytes(c);
  bytes[bytes.find(data) + 1] ^= 0x20;
  ASSERT_TRUE(test_support::WriteBytes(c, bytes));
  auto before = GameFiles();
  ui_.answer = IDNO;
  Drop({a, c});
  const Shown question{package_refusal::BatchImportAnywayQuestion({{"c.zip", "DATA/Characters/Zed/flipped.dds"}}),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2};
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{question});
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(ScratchEntries(), std::vector<std::string>{});

  ui_.Clear();
  ui_.answer = IDYES;
  Drop({a, c});
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{question});
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\nSkins\\c.zip");
  EXPECT_EQ(contents_cache::Shared().DamagedEntry(Skin("c.zip")), "DATA/Characters/Zed/flipped.dds");
  EXPECT_EQ(contents_cache::Shared().DamagedEntry(Skin("a.zip")), "");
}

// Two packages of one champion in one drop conflict with each other: one
// question; Yes imports both and mounts only the first, No mounts both.
TEST_F(BatchImportTest, TwoPackagesOfOneChampionAskOnce) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri", "first"));
  std::string b = MakePackage("b.zip", PackageEntries("Game/DATA", "Ahri", "second"));
  std::string z = MakePackage("z.zip", PackageEntries("DATA", "Zed"));
  auto before = GameFiles();
  Drop({a, b, z});
  ASSERT_EQ(ui_.conflicts().size(), 1u);
  const packages::ConflictQuestion question = ui_.conflicts()[0];
  EXPECT_EQ(question.mountedSameHero, std::vector<std::string>{"b.zip"});
  ASSERT_EQ(question.pairs.size(), 1u);
  EXPECT_EQ(question.pairs[0].first, "a.zip");
  EXPECT_EQ(question.pairs[0].second, "b.zip");
  EXPECT_TRUE(question.pairs[0].sameHero);
  EXPECT_EQ(question.pairs[0].differingFiles, 1u);  // the texture, with other bytes
  std::string asked = batch_import::ConflictQuestionText(question.pairs);
  EXPECT_NE(asked.find("a.zip（九尾妖狐 - 阿狸）与 b.zip（九尾妖狐 - 阿狸）：1 个同名文件"), std::string::npos) << asked;
  EXPECT_EQ(asked.find(".dds"), std::string::npos) << asked;
  EXPECT_EQ(GameFiles(), before);

  package_import::ConflictAnswers pause{question.mountedSameHero};
  package_import::HandleDrop(ui_, drop_text::FromPaths({a, b, z}), &pause);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\nSkins\\z.zip");
  EXPECT_TRUE(FileExists(Skin("b.zip")));
  EXPECT_EQ(HeroOf("b.zip"), "九尾妖狐 - 阿狸");
}

// A chain: a-b conflict, b-c conflict, a and c share nothing. "只挂载排在前面
// 的一个" leaves out b alone; c, whose only rival b was left out, is mounted.
TEST_F(BatchImportTest, YesToAChainMountsEveryPackageThatConflictsWithNothingKept) {
  std::vector<std::string> dropped;
  for (int i = 0; i < 3; ++i) {
    dropped.push_back(MakePackage(std::string(1, static_cast<char>('a' + i)) + ".zip",
                                  test_packages::ChainedPackageEntries(i)));
  }
  Drop(dropped);
  ASSERT_EQ(ui_.conflicts().size(), 1u);
  const packages::ConflictQuestion question = ui_.conflicts()[0];
  EXPECT_EQ(question.pairs.size(), 2u);
  EXPECT_EQ(question.mountedSameHero, std::vector<std::string>{"b.zip"});
  package_import::ConflictAnswers yes{question.mountedSameHero};
  package_import::HandleDrop(ui_, drop_text::FromPaths(dropped), &yes);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\nSkins\\c.zip");
  EXPECT_TRUE(FileExists(Skin("b.zip")));
}

TEST_F(BatchImportTest, KeepingBothMountsBoth) {
  std::string a = MakePackage("a.zip", PackageEntries("DATA", "Ahri", "first"));
  std::string b = MakePackage("b.zip", PackageEntries("DATA", "Ahri", "second"));
  package_import::ConflictAnswers keepBoth;
  package_import::HandleDrop(ui_, drop_text::FromPaths({a, b}), &keepBoth);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\nSkins\\b.zip");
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
