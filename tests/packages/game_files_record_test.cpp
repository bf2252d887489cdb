// The record of the game's files below Game\DATA: its order, its text, what
// changed between two records, and the program's own changes taken in.
#include "packages/game_files_record.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/named_case.h"

namespace {

using game_files::Builder;
using game_files::Difference;
using game_files::FileState;
using game_files::Record;
using namespace std::string_literals;

const std::string kGame = "D:\\WeGameApps\\英雄联盟";

Record Make(const std::vector<std::pair<std::string, FileState>>& files, const std::string& game = kGame) {
  Builder builder(game);
  for (const auto& [path, state] : files) EXPECT_TRUE(builder.Add(path, state)) << path;
  return builder.Finish();
}

std::vector<std::string> Paths(const Record& record) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < record.Size(); ++i) paths.emplace_back(record.Path(i));
  return paths;
}

// A walk gives a folder's files in any order and NTFS's own spelling; the
// record orders them by the folded path and finds them in any case. A GBK
// character's second byte is never folded: "\xB0\x41" and "\xB0\x61" are
// two characters, so two files.
TEST(GameFilesRecordTest, OrdersByFoldedPathAndFindsAnyCase) {
  const Record record = Make({{"Characters\\Zed\\zed.bin", {1, 1}},
                              {"characters\\ahri\\B.dds", {2, 2}},
                              {"Characters\\Ahri\\a.dds", {3, 3}},
                              {"Characters\\Ahri\\\xB0\x61.dds", {4, 4}},
                              {"Characters\\Ahri\\\xB0\x41.dds", {5, 5}},
                              {"Characters\\Ahri\\Z.dds", {6, 6}},
                              {"Characters\\Ahri_2\\x.dds", {7, 7}}});
  EXPECT_EQ(Paths(record), (std::vector<std::string>{"Characters\\Ahri\\a.dds", "characters\\ahri\\B.dds",
                                                     "Characters\\Ahri\\Z.dds", "Characters\\Ahri\\\xB0\x41.dds",
                                                     "Characters\\Ahri\\\xB0\x61.dds", "Characters\\Ahri_2\\x.dds",
                                                     "Characters\\Zed\\zed.bin"}));
  EXPECT_EQ(record.Find("CHARACTERS\\AHRI\\b.DDS"), (FileState{2, 2}));
  EXPECT_EQ(record.Find("characters\\ahri\\\xB0\x41.dds"), (FileState{5, 5}));
  EXPECT_EQ(record.Find("characters\\ahri\\\xB0\x61.dds"), (FileState{4, 4}));
  EXPECT_EQ(record.Find("Characters\\Ahri"), std::nullopt);
  EXPECT_EQ(record.Find("Characters\\Ahri\\c.dds"), std::nullopt);
  EXPECT_EQ(record.Game(), kGame);
}

// A case-sensitive folder can hold one name in two spellings; the record
// keeps the first the walk gave.
TEST(GameFilesRecordTest, OnePathInTwoSpellingsKeepsTheFirst) {
  const Record record = Make({{"b\\X.bin", {1, 1}}, {"a.bin", {2, 2}}, {"B\\x.bin", {3, 3}}});
  EXPECT_EQ(Paths(record), (std::vector<std::string>{"a.bin", "b\\X.bin"}));
  EXPECT_EQ(record.Find("b\\x.bin"), (FileState{1, 1}));
}

TEST(GameFilesRecordTest, RefusesPathsThatAreNoFileBelowData) {
  Builder builder(kGame);
  for (const std::string& path :
       std::vector<std::string>{"", "\\Characters\\a.bin", "\\\\server\\share\\a.bin", "C:\\a.bin", "C:a.bin",
                                "a.bin:stream", "Characters\\..\\..\\a.bin", "..\\a.bin", ".\\a.bin",
                                "Characters\\\\a.bin", "Characters\\", "Characters/Ahri/a.bin", "a\tb.bin",
                                "a\r\n.bin", "a\xB0", "a\xB0\x7F.bin", "a*.bin", "a\".bin", std::string(40000, 'a')}) {
    EXPECT_FALSE(builder.Add(path, {})) << path;
  }
  // "俓" ends in the byte of "\": a letter, not a separator.
  EXPECT_TRUE(builder.Add("Characters\\俓\\a.bin", {}));
  EXPECT_TRUE(builder.Add("Characters\\Ahri\\a b (1).bin", {}));
  EXPECT_EQ(Paths(builder.Finish()), (std::vector<std::string>{"Characters\\Ahri\\a b (1).bin", "Characters\\俓\\a.bin"}));
}

TEST(GameFilesRecordTest, TextRoundTrips) {
  const Record record = Make({{"Characters\\Ahri\\Ahri.wad.client", {1234567, 133793024000000000}},
                              {"Characters\\俓\\x.bin", {0, 0}},
                              {"Shaders\\s.fx", {UINT64_MAX, UINT64_MAX}}});
  const std::string text = game_files::Serialize(record);
  EXPECT_EQ(text,
            "#游戏目录=" + kGame +
                "\r\n"
                "Characters\\Ahri\\Ahri.wad.client\t1234567\t133793024000000000\r\n"
                "Characters\\俓\\x.bin\t0\t0\r\n"
                "Shaders\\s.fx\t18446744073709551615\t18446744073709551615\r\n");
  EXPECT_EQ(game_files::Parse(text), record);
  EXPECT_EQ(game_files::Parse(game_files::Serialize(Make({}))), Make({}));
}

// A record of 60,000 files, as a game holds: read back whole and the same.
TEST(GameFilesRecordTest, LargeRecordRoundTrips) {
  Builder builder(kGame);
  for (int i = 0; i < 60000; ++i) {
    std::string path = "Characters\\Hero" + std::to_string(i % 160) + "\\Skins\\Skin" + std::to_string(i % 30) +
                       "\\Particles\\file" + std::to_string(i) + ".dds";
    ASSERT_TRUE(builder.Add(path, {static_cast<uint64_t>(i) * 977, 133793024000000000 + static_cast<uint64_t>(i)}));
  }
  const Record record = builder.Finish();
  ASSERT_EQ(record.Size(), 60000u);
  const std::optional<Record> read = game_files::Parse(game_files::Serialize(record));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, record);
}

struct LineCase : test_support::NamedCase {
  std::string line;
};

class GameFilesRecordRefusedLineTest : public testing::TestWithParam<LineCase> {};

// A damaged or edited line is skipped; the lines around it still count.
TEST_P(GameFilesRecordRefusedLineTest, IsSkipped) {
  const std::optional<Record> read =
      game_files::Parse("#游戏目录=" + kGame + "\r\na.bin\t1\t2\r\n" + GetParam().line + "\r\nz.bin\t3\t4\r\n");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, Make({{"a.bin", {1, 2}}, {"z.bin", {3, 4}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameFilesRecordRefusedLineTest,
    testing::Values(LineCase{{"TwoFields"}, "b.bin\t1"}, LineCase{{"FourFields"}, "b.bin\t1\t2\t3"},
                    LineCase{{"SpacesForTabs"}, "b.bin 1 2"}, LineCase{{"EmptyPath"}, "\t1\t2"},
                    LineCase{{"Absolute"}, "\\b.bin\t1\t2"}, LineCase{{"Drive"}, "C:\\b.bin\t1\t2"},
                    LineCase{{"Stream"}, "b.bin:x\t1\t2"}, LineCase{{"ParentStep"}, "x\\..\\..\\b.bin\t1\t2"},
                    LineCase{{"EmptyComponent"}, "x\\\\b.bin\t1\t2"}, LineCase{{"Slash"}, "x/b.bin\t1\t2"},
                    LineCase{{"LoneLeadByte"}, "b\xB0\t1\t2"}, LineCase{{"ControlByte"}, "b\x01.bin\t1\t2"},
                    LineCase{{"LetterInSize"}, "b.bin\t1x\t2"}, LineCase{{"NegativeTime"}, "b.bin\t1\t-2"},
                    LineCase{{"EmptyTime"}, "b.bin\t1\t"}, LineCase{{"SizePast64Bits"}, "b.bin\t18446744073709551616\t2"},
                    LineCase{{"SecondGameLine"}, "#游戏目录=C:\\x"}),
    test_support::CaseName());

TEST(GameFilesRecordTest, ReadsAnyLineEndAndStopsAtTerminator) {
  const Record two = Make({{"a.bin", {1, 2}}, {"b.bin", {3, 4}}});
  EXPECT_EQ(game_files::Parse("#游戏目录=" + kGame + "\na.bin\t1\t2\n\nb.bin\t3\t4"), two);
  EXPECT_EQ(game_files::Parse("#游戏目录=" + kGame + "\r\na.bin\t1\t2\r\nb.bin\t3\t4\r\n\0c.bin\t5\t6\r\n"s), two);
  EXPECT_EQ(game_files::Parse("#游戏目录=" + kGame + "\r\na.bin\t1\t2\r\nb.bin\t3\t4\r\n\x1A" "c.bin\t5\t6\r\n"), two);
  // Lines out of order (edited by hand) are ordered again.
  EXPECT_EQ(game_files::Parse("#游戏目录=" + kGame + "\r\nB.bin\t3\t4\r\na.bin\t1\t2\r\n")->Path(0), "a.bin");
}

// Without its first line a text says nothing of which game it was taken
// of: no record.
TEST(GameFilesRecordTest, TextWithoutGameLineIsNoRecord) {
  for (const std::string& text : std::vector<std::string>{"", "a.bin\t1\t2\r\n", "#游戏目录=\r\na.bin\t1\t2\r\n",
                                                          "\r\n#游戏目录=C:\\g\r\n", "#游戏目录=C:\\g\x01\r\n",
                                                          "\0#游戏目录=C:\\g\r\n"s}) {
    EXPECT_EQ(game_files::Parse(text), std::nullopt) << text;
  }
  EXPECT_TRUE(game_files::Parse("#游戏目录=C:\\g"));
}

TEST(GameFilesRecordTest, IsForTheGameFolderInAnySpelling) {
  const Record record = Make({}, "D:\\Games\\英雄联盟\\");
  EXPECT_TRUE(record.IsFor("d:\\games\\英雄联盟"));
  EXPECT_TRUE(record.IsFor("D:\\GAMES\\英雄联盟\\"));
  EXPECT_FALSE(record.IsFor("D:\\Games\\英雄联盟2"));
  // A final trail byte 0x5C is a letter of the name, not a separator.
  EXPECT_FALSE(Make({}, "D:\\俓").IsFor("D:\\\x82"));
}

TEST(GameFilesRecordTest, DiffNamesWhatChangedCameAndWent) {
  const Record before = Make({{"Characters\\Ahri\\a.dds", {10, 100}},
                              {"Characters\\Ahri\\b.dds", {10, 100}},
                              {"Characters\\Ahri\\c.dds", {10, 100}},
                              {"Characters\\Annie\\gone.bin", {1, 1}},
                              {"Shaders\\same.fx", {5, 5}}});
  const Record after = Make({{"characters\\ahri\\A.DDS", {10, 100}},  // spelled otherwise: the same file
                             {"Characters\\Ahri\\b.dds", {11, 100}},
                             {"Characters\\Ahri\\c.dds", {10, 101}},
                             {"Characters\\Zed\\new.bin", {1, 1}},
                             {"Shaders\\same.fx", {5, 5}}});
  EXPECT_EQ(game_files::Diff(before, after),
            (Difference{{"Characters\\Ahri\\b.dds", "Characters\\Ahri\\c.dds"},
                        {"Characters\\Zed\\new.bin"},
                        {"Characters\\Annie\\gone.bin"}}));
  EXPECT_TRUE(game_files::Diff(after, after).Empty());
  EXPECT_EQ(game_files::Diff(Make({}), after).added.size(), after.Size());
  EXPECT_EQ(game_files::Diff(after, Make({})).removed.size(), after.Size());
}

// The program's own change of a champion's folder is taken into the record,
// so that the next comparison with the game's files finds nothing. The
// folder is only that folder: not a sibling whose name starts alike, nor a
// file named like it.
TEST(GameFilesRecordTest, ReplaceBelowTakesOneFolderFromAWalk) {
  Record record = Make({{"Characters\\Ahri\\a.dds", {1, 1}},
                        {"Characters\\Ahri\\Skins\\old.bin", {2, 2}},
                        {"Characters\\Ahri.txt", {3, 3}},
                        {"Characters\\Ahri2\\x.dds", {4, 4}},
                        {"Characters\\Ahri_\\y.dds", {5, 5}},
                        {"Shaders\\s.fx", {6, 6}}});
  const Record onDisk = Make({{"Characters\\Ahri\\a.dds", {9, 9}},
                              {"Characters\\Ahri\\Skins\\new.bin", {8, 8}},
                              {"Characters\\Ahri.txt", {3, 3}},
                              {"Characters\\Ahri2\\x.dds", {4, 4}},
                              {"Characters\\Ahri_\\y.dds", {5, 5}},
                              {"Shaders\\s.fx", {6, 6}}});
  // The walk of the folder; what it holds elsewhere does not count.
  const Record walk = Make({{"characters\\ahri\\a.dds", {9, 9}},
                            {"Characters\\Ahri\\Skins\\new.bin", {8, 8}},
                            {"Shaders\\s.fx", {99, 99}},
                            {"Characters\\Ahri2\\x.dds", {99, 99}}});
  ASSERT_TRUE(game_files::ReplaceBelow(record, "CHARACTERS\\AHRI", walk));
  EXPECT_EQ(Paths(record), (std::vector<std::string>{"Characters\\Ahri.txt", "Characters\\Ahri2\\x.dds",
                                                     "characters\\ahri\\a.dds", "Characters\\Ahri\\Skins\\new.bin",
                                                     "Characters\\Ahri_\\y.dds", "Shaders\\s.fx"}));
  EXPECT_TRUE(game_files::Diff(record, onDisk).Empty());
  // The record is in its order still: the next walk's comparison is a merge.
  EXPECT_EQ(game_files::Parse(game_files::Serialize(record)), record);

  // A folder emptied by the program; a folder that is new.
  ASSERT_TRUE(game_files::ReplaceBelow(record, "Characters\\Ahri", Make({})));
  ASSERT_TRUE(game_files::ReplaceBelow(record, "Characters\\Annie", Make({{"Characters\\Annie\\n.bin", {1, 1}}})));
  EXPECT_EQ(Paths(record),
            (std::vector<std::string>{"Characters\\Ahri.txt", "Characters\\Ahri2\\x.dds", "Characters\\Ahri_\\y.dds",
                                      "Characters\\Annie\\n.bin", "Shaders\\s.fx"}));

  const Record kept = record;
  EXPECT_FALSE(game_files::ReplaceBelow(record, "..\\Characters", walk));
  EXPECT_FALSE(game_files::ReplaceBelow(record, "Characters\\", walk));
  EXPECT_EQ(record, kept);
  ASSERT_TRUE(game_files::ReplaceBelow(record, "", walk));
  EXPECT_EQ(record, Make(std::vector<std::pair<std::string, FileState>>{
                        {"characters\\ahri\\a.dds", {9, 9}},
                        {"Characters\\Ahri\\Skins\\new.bin", {8, 8}},
                        {"Characters\\Ahri2\\x.dds", {99, 99}},
                        {"Shaders\\s.fx", {99, 99}}}));
}

// One file the program wrote, taken in as it is now: changed where it was,
// put in its place when new, gone when removed; the rest as it was.
TEST(GameFilesRecordTest, SetFileTakesInOneFile) {
  Record record = Make({{"Characters\\Ahri\\a.dds", {1, 1}}, {"Particles\\x.troybin", {2, 2}}});
  ASSERT_TRUE(game_files::SetFile(record, "characters\\ahri\\A.DDS", FileState{5, 6}));
  ASSERT_TRUE(game_files::SetFile(record, "Characters\\Zed\\z.dds", FileState{3, 3}));
  ASSERT_TRUE(game_files::SetFile(record, "Particles\\x.troybin", std::nullopt));
  ASSERT_TRUE(game_files::SetFile(record, "Particles\\never.troybin", std::nullopt));
  EXPECT_EQ(record, Make({{"Characters\\Ahri\\a.dds", {5, 6}}, {"Characters\\Zed\\z.dds", {3, 3}}}));
  EXPECT_FALSE(game_files::SetFile(record, "..\\outside.dds", FileState{1, 1}));
  EXPECT_EQ(record.Size(), 2u);
}

}  // namespace
