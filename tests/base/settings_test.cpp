/*
 * Exercises reading and writing of INI-style settings against real files in temporary folders.
 * Entries are read in two ways, directly with Read or through ReadSnapshot followed by ReadFrom,
 * and the same case table runs through both so that their rules cannot drift apart. The write
 * tests compare the exact bytes on disk, then run a writer thread against a reading loop to show
 * that a reader sees a whole file.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/named_case.h"

namespace {

using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

// A settings file as the profile functions write it: GBK, CR LF.
const std::string kFile =
    "[游戏路径]\r\n值=D:\\腾讯游戏\\英雄联盟\r\n"
    "[版本]\r\n值=2.7.1\r\n"
    "[Ahri.zip]\r\n值=九尾妖狐 阿狸\r\n"
    "[Empty.zip]\r\n值=\r\n";

// A file value other than those two is put in front of the fixture's path, which is how
// LeadingBlanksSkipped gets a path starting with blanks and a line break.
struct ReadCase : test_support::NamedCase {
  std::string file;  // "" for the fixture file, "missing" for an absent one
  std::string section;
  std::string key;
  std::string fallback;
  std::string expected;
};

class ReadSettingTest : public testing::TestWithParam<ReadCase> {
 protected:
  // GoogleTest builds a new fixture object for each case, so each one works in its own folder.
  TempFolder folder_;
};

TEST_P(ReadSettingTest, FollowsTheReadRules) {
  const ReadCase& c = GetParam();
  std::string path = folder_ / "配置.ini";
  ASSERT_TRUE(WriteBytes(path, kFile));
  std::string file = c.file.empty() ? path : c.file == "missing" ? folder_ / "缺少.ini" : c.file + path;
  EXPECT_EQ(settings::Read(file, c.section, c.key, c.fallback), c.expected);
}

// The fallback stands in for a missing file, section or key. An entry that exists with an empty
// value gives "", and so does a blank section or an empty key, even though a fallback was passed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSettingTest,
    testing::Values(
        ReadCase{{"GbkSectionAndValue"}, "", "游戏路径", "值", "", "D:\\腾讯游戏\\英雄联盟"},
        ReadCase{{"AsciiCaseOfSectionIgnored"}, "", "AHRI.ZIP", "值", "未知", "九尾妖狐 阿狸"},
        ReadCase{{"EmptyValueIsNotTheFallback"}, "", "Empty.zip", "值", "未知", ""},
        ReadCase{{"MissingSectionGivesFallback"}, "", "Garen.zip", "值", "未知", "未知"},
        ReadCase{{"MissingKeyGivesFallback"}, "", "版本", "键", "x", "x"},
        ReadCase{{"MissingFileGivesFallback"}, "missing", "版本", "值", "x", "x"},
        ReadCase{{"NoFallbackGivesEmpty"}, "", "Garen.zip", "值", "", ""},
        ReadCase{{"LeadingBlanksSkipped"}, " \t\r\n", " \x01版本", "  值", "", "2.7.1"},
        ReadCase{{"BlankSectionGivesEmptyNotFallback"}, "", " \t ", "值", "未知", ""},
        ReadCase{{"EmptyKeyGivesEmptyNotFallback"}, "", "版本", "", "未知", ""}),
    test_support::CaseName());

// Reading many entries from one snapshot follows the same rules as Read.
TEST_P(ReadSettingTest, SnapshotReadAgreesWithRead) {
  const ReadCase& c = GetParam();
  std::string path = folder_ / "配置.ini";
  ASSERT_TRUE(WriteBytes(path, kFile));
  std::string file = c.file.empty() ? path : c.file == "missing" ? folder_ / "缺少.ini" : c.file + path;
  EXPECT_EQ(settings::ReadFrom(settings::ReadSnapshot(file), c.section, c.key, c.fallback), c.expected);
}

// An empty or blank path gives "" and ignores the fallback, unlike a path to a missing file, which
// returns it.
TEST(ReadSettingLimits, EmptyFilePathGivesEmptyText) {
  EXPECT_EQ(settings::Read("", "版本", "值", "未知"), "");
  EXPECT_EQ(settings::Read("  ", "版本", "值", "未知"), "");
}

// Of 12000 letters 10239 come back, and the rest is dropped without any sign to the caller. Both
// ways of reading must cut at the same length.
TEST(ReadSettingLimits, LongValueIsCutToTheBuffer) {
  TempFolder folder;
  std::string path = folder / "long.ini";
  std::string value(12000, 'a');
  ASSERT_TRUE(WriteBytes(path, "[s]\r\n值=" + value + "\r\n"));
  EXPECT_EQ(settings::Read(path, "s", "值").size(), 10239u);
  EXPECT_EQ(settings::ReadFrom(settings::ReadSnapshot(path), "s", "值").size(), 10239u);
}

// The second write to 版本 replaces 2.7.0 in place: the section is not repeated, and sections stay
// in the order they were first written.
TEST(WriteSettingTest, CreatesFileWithGbkLinesAndReplacesValues) {
  TempFolder folder;
  std::string path = folder / "配置.ini";
  ASSERT_TRUE(settings::Write(path, "游戏路径", "值", "C:\\英雄联盟"));
  ASSERT_TRUE(settings::Write(path, "版本", "值", "2.7.0"));
  ASSERT_TRUE(settings::Write(path, "版本", "值", "2.7.1"));
  EXPECT_EQ(ReadBytes(path), "[游戏路径]\r\n值=C:\\英雄联盟\r\n[版本]\r\n值=2.7.1\r\n");
  EXPECT_EQ(settings::Read(path, "版本", "值"), "2.7.1");
}

// Write reports failure and leaves no folder behind, so a caller has to create the folder first.
TEST(WriteSettingTest, DoesNotCreateTheFolder) {
  TempFolder folder;
  std::string path = folder / "Config\\配置.ini";
  EXPECT_FALSE(settings::Write(path, "版本", "值", "2.7.1"));
  EXPECT_FALSE(test_support::FolderExists(folder / "Config"));
}

// The worker records heroes while the window reads the file for its list: a
// read never finds the file half rewritten (the profile functions truncate
// it, then write it again), so a package whose record was not touched never
// reads as unknown.
TEST(WriteSettingTest, AReadDuringAWriteSeesTheWholeFile) {
  TempFolder folder;
  std::string path = folder / "英雄名.ini";
  // Must be written before the thread starts, or early reads would find no a.zip entry and count
  // as torn.
  ASSERT_TRUE(settings::Write(path, "a.zip", "值", "九尾妖狐 - 阿狸"));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // Only b.zip changes, so a different answer for a.zip can come only from reading the file in
    // the middle of a write.
    for (int i = 0; i < 400; ++i) settings::Write(path, "b.zip", "值", std::to_string(i));
    done = true;
  });
  int reads = 0, torn = 0;
  while (!done) {
    ++reads;
    if (settings::ReadFrom(settings::ReadSnapshot(path), "a.zip", "值") != "九尾妖狐 - 阿狸") ++torn;
    if (settings::Read(path, "a.zip", "值") != "九尾妖狐 - 阿狸") ++torn;
  }
  // The join makes sure the last write, number 399, is finished before the final read, and that
  // the thread is done with the locals it captured by reference.
  writer.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_EQ(settings::Read(path, "b.zip", "值"), "399");
}

}  // namespace
