// Unpacking archives: stored and deflated entries, names, replacing files,
// and archives that are hostile or damaged.
#include "packages/archive_extraction.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

namespace {

using archive_extraction::Extract;
using archive_extraction::Outcome;
using archive_extraction::Writing;
using test_packages::MakeZip;
using test_packages::ZipEntry;
using test_support::FileExists;
using test_support::FolderExists;
using test_support::ReadBytes;

class ExtractionTest : public test_packages::PackageTest {
 protected:
  std::string Archive(const std::vector<ZipEntry>& entries) {
    std::string path = Outside("archive.zip");
    EXPECT_TRUE(MakeZip(path, entries));
    return path;
  }
  std::string Destination() const { return Scratch() + "\\out"; }
};

TEST_F(ExtractionTest, WritesStoredAndDeflatedEntriesAndFolders) {
  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);
  std::string path = Archive({{"DATA/", ""},
                              {"DATA/Characters/Ahri/", ""},
                              {"DATA/Characters/Ahri/stored.txt", "stored bytes", false},
                              {"DATA/Characters/Ahri/big.bin", big, true},
                              {"DATA/empty.txt", "", true},
                              {"Game\\DATA\\back.txt", "backslash name", true}});
  ASSERT_EQ(Extract(path, Destination()), Outcome::kOk);
  EXPECT_EQ(ReadBytes(Destination() + "\\DATA\\Characters\\Ahri\\stored.txt"), "stored bytes");
  EXPECT_EQ(ReadBytes(Destination() + "\\DATA\\Characters\\Ahri\\big.bin"), big);
  EXPECT_TRUE(FileExists(Destination() + "\\DATA\\empty.txt"));
  EXPECT_EQ(ReadBytes(Destination() + "\\Game\\DATA\\back.txt"), "backslash name");
}

TEST_F(ExtractionTest, CreatesDestinationWithParentsAndMissingParentsOfFiles) {
  std::string path = Archive({{"a/b/c/file.txt", "deep"}});
  std::string destination = Scratch() + "\\x\\y";
  ASSERT_EQ(Extract(path, destination + "\\"), Outcome::kOk);
  EXPECT_EQ(ReadBytes(destination + "\\a\\b\\c\\file.txt"), "deep");
}

TEST_F(ExtractionTest, ConvertsUtf8NamesAndTakesOthersAsGbk) {
  // "阿狸" in UTF-8 with bit 11, and as GBK bytes without it.
  std::string path = Archive({{"\xE9\x98\xBF\xE7\x8B\xB8/utf8.txt", "u", true, true}, {"皮肤/gbk.txt", "g"}});
  ASSERT_EQ(Extract(path, Destination()), Outcome::kOk);
  EXPECT_EQ(ReadBytes(Destination() + "\\阿狸\\utf8.txt"), "u");
  EXPECT_EQ(ReadBytes(Destination() + "\\皮肤\\gbk.txt"), "g");
}

TEST_F(ExtractionTest, ReplacesExistingAndReadOnlyFiles) {
  for (Writing writing : {Writing::Direct, Writing::WholeFiles}) {
    std::string target = Destination() + "\\a.txt";
    ASSERT_TRUE(test_support::MakeFolders(Destination()));
    ASSERT_TRUE(test_support::WriteBytes(target, std::string(5000, 'o')));
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(Extract(Archive({{"a.txt", "new"}}), Destination(), writing), Outcome::kOk);
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_FALSE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(FileExists(target + ".extracting"));
  }
}

TEST_F(ExtractionTest, Utf8NameThatGbkCannotHoldFails) {
  // U+1F600 (an emoji) has no GBK form; it must not become a "?" name.
  std::string path = Archive({{"DATA/\xF0\x9F\x98\x80.dds", "x", true, true}});
  EXPECT_EQ(Extract(path, Destination()), Outcome::kNameNotGbk);
}

TEST_F(ExtractionTest, FailsForMissingAndNonZipFiles) {
  EXPECT_EQ(Extract(Outside("missing.zip"), Destination()), Outcome::kUnreadable);
  std::string notZip = Outside("not.zip");
  ASSERT_TRUE(test_support::WriteBytes(notZip, "this is a text file, not an archive"));
  EXPECT_EQ(Extract(notZip, Destination()), Outcome::kUnreadable);
  EXPECT_TRUE(ScratchEntries().size() <= 1);  // at most the empty destination
}

// --- hostile and damaged archives ---------------------------------------------

struct HostileCase : test_support::NamedCase {
  std::vector<ZipEntry> entries;
};

class HostileArchive : public test_packages::PackageTest, public testing::WithParamInterface<HostileCase> {
 protected:
  void TearDown() override {
    for (const char* stray : {"C:\\mumian-escape.txt", "Z:\\mumian-escape.txt", "C:\\Windows\\mumian-escape.txt"}) {
      EXPECT_FALSE(FileExists(stray)) << stray;
      DeleteFileA(stray);
    }
  }
};

TEST_P(HostileArchive, IsRefusedAndWritesNothingOutsideTheDestination) {
  auto before = GameFiles();
  std::string path = Outside("hostile.zip");
  ASSERT_TRUE(MakeZip(path, GetParam().entries));
  EXPECT_EQ(Extract(path, Scratch() + "\\"), Outcome::kUnsafeEntry);
  EXPECT_EQ(GameFiles(), before);
  EXPECT_EQ(StrayEntries(), std::vector<std::string>{"hostile.zip"});
  std::vector<std::string> inProgram;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((program() + "\\*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    inProgram.push_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  std::sort(inProgram.begin(), inProgram.end());
  EXPECT_EQ(inProgram, (std::vector<std::string>{".", "..", "Config", "zip"}));
}

const ZipEntry kHarmless = {"DATA/Characters/Ahri/ok.txt", "ok"};

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileArchive,
    testing::Values(
        HostileCase{{"dotdot_slash"}, {kHarmless, {"../escape.txt", "x"}, {"../../escape.txt", "x"}}},
        HostileCase{{"dotdot_backslash"}, {kHarmless, {"..\\escape.txt", "x"}, {"..\\..\\escape.txt", "x"}}},
        HostileCase{{"dotdot_into_game"},
                    {kHarmless, {"../../英雄联盟/Game/ClientZips.txt", "x"}, {"..\\..\\英雄联盟\\lol.launcher_tencent.exe", "x"}}},
        HostileCase{{"dotdot_in_the_middle"}, {kHarmless, {"DATA/../../escape.txt", "x"}, {"DATA\\..\\..\\x\\", ""}}},
        HostileCase{{"dotdot_stored"}, {kHarmless, {"../escape.txt", "stored", false}}},
        HostileCase{{"dotdot_utf8"}, {kHarmless, {"../\xE9\x98\xBF.txt", "x", true, true}}},
        HostileCase{{"absolute"}, {kHarmless, {"/mumian-escape.txt", "x"}, {"\\mumian-escape.txt", "x"}}},
        HostileCase{{"drive_letter"},
                    {kHarmless, {"C:/mumian-escape.txt", "x"}, {"C:\\Windows\\mumian-escape.txt", "x"},
                     {"Z:mumian-escape.txt", "x"}}}),
    test_support::CaseName());

// A NUL ends a name for every file call: "..\0/escape.txt" would write to
// "..". minizip's writer cannot store one, so the archive is patched.
TEST_F(ExtractionTest, NameWithANulIsRefused) {
  std::string path = Archive({{"ok.txt", "ok"}, {"..#/escape.txt", "x"}});
  std::string bytes = ReadBytes(path);
  for (size_t at = bytes.find("..#/"); at != std::string::npos; at = bytes.find("..#/", at)) bytes[at + 2] = '\0';
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  EXPECT_EQ(Extract(path, Destination()), Outcome::kUnsafeEntry);
  EXPECT_FALSE(FileExists(Scratch() + "\\escape.txt"));
}

TEST_F(ExtractionTest, TruncatedArchiveWritesNothing) {
  std::string path = Archive(test_packages::PackageEntries("DATA", "Ahri"));
  std::string bytes = ReadBytes(path);
  for (size_t keep : {bytes.size() / 2, bytes.size() - 10, size_t{30}}) {
    std::string cut = Outside("cut.zip");
    ASSERT_TRUE(test_support::WriteBytes(cut, bytes.substr(0, keep)));
    auto before = GameFiles();
    EXPECT_NE(Extract(cut, Destination()), Outcome::kOk);
    EXPECT_FALSE(FolderExists(Destination() + "\\DATA")) << keep;
    EXPECT_EQ(GameFiles(), before);
  }
}

TEST_F(ExtractionTest, DamagedEntryFailsAndLeavesNoDamagedFile) {
  const std::string data = "these stored bytes will be damaged in the archive";
  std::string path = Archive({{"first.txt", "fine"}, {"damaged.txt", data, false}, {"after.txt", "never"}});
  std::string bytes = ReadBytes(path);
  size_t at = bytes.find(data);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 5] ^= 0x20;
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  EXPECT_EQ(Extract(path, Destination()), Outcome::kDamaged);
  EXPECT_EQ(ReadBytes(Destination() + "\\first.txt"), "fine");
  EXPECT_FALSE(FileExists(Destination() + "\\damaged.txt"));
  EXPECT_FALSE(FileExists(Destination() + "\\after.txt"));
}

TEST_F(ExtractionTest, DamagedDeflatedEntryFails) {
  std::string data;
  for (int i = 0; i < 5000; ++i) data += std::to_string(i * 31) + ",";
  std::string path = Archive({{"damaged.txt", data, true}});
  std::string bytes = ReadBytes(path);
  bytes[30 + 11 + bytes.size() / 4] ^= 0x55;  // inside the compressed data
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  EXPECT_EQ(Extract(path, Destination()), Outcome::kDamaged);
  EXPECT_FALSE(FileExists(Destination() + "\\damaged.txt"));
  // Looking at a package's layout checks the same data.
  EXPECT_EQ(Extract(path, Destination(), Writing::FoldersOnly), Outcome::kDamaged);
}

TEST_F(ExtractionTest, WholeFilesKeepTheOldFileWhenTheNewOneIsDamaged) {
  const std::string data = "new table bytes that will not survive the damage";
  std::string path = Archive({{"table.csv", data, false}});
  std::string bytes = ReadBytes(path);
  bytes[bytes.find(data) + 3] ^= 0x01;
  ASSERT_TRUE(test_support::WriteBytes(path, bytes));
  ASSERT_TRUE(test_support::MakeFolders(Destination()));
  ASSERT_TRUE(test_support::WriteBytes(Destination() + "\\table.csv", "old table"));
  EXPECT_EQ(Extract(path, Destination(), Writing::WholeFiles), Outcome::kDamaged);
  EXPECT_EQ(ReadBytes(Destination() + "\\table.csv"), "old table");
  EXPECT_FALSE(FileExists(Destination() + "\\table.csv.extracting"));
}

}  // namespace
