// The text of Config\待办.txt: what is written, what is read back, and the
// lines that are never taken for a job.
#include "packages/pending_job_text.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/named_case.h"

namespace {

using pending_jobs::Job;
using pending_jobs::Kind;
using namespace std::string_literals;

// "俓" is a GBK character whose second byte is 0x5C, the backslash.
const std::string kTrailBackslash = "俓";

TEST(PendingJobTextTest, WritesOneTabbedLinePerJob) {
  std::vector<Job> jobs = {{Kind::kRemove, "a.zip", {10, 20}},
                           {Kind::kRemoveAll, "阿狸 皮肤.zip", {0, 133793024000000000}},
                           {Kind::kMoveToData, "b.ZIP", {UINT64_MAX, 1}}};
  const std::string text = pending_jobs::Serialize(jobs);
  EXPECT_EQ(text,
            "删除\ta.zip\t10\t20\r\n"
            "全部删除\t阿狸 皮肤.zip\t0\t133793024000000000\r\n"
            "移至DATA\tb.ZIP\t18446744073709551615\t1\r\n");
  EXPECT_EQ(pending_jobs::Parse(text), jobs);
  EXPECT_EQ(pending_jobs::Serialize({}), "");
}

TEST(PendingJobTextTest, NamesWithABackslashTrailByteRoundTrip) {
  std::vector<Job> jobs = {{Kind::kRemove, kTrailBackslash + ".zip", {1, 2}}};
  EXPECT_EQ(pending_jobs::Parse(pending_jobs::Serialize(jobs)), jobs);
}

struct LineCase : test_support::NamedCase {
  std::string line;
};

class RefusedLineTest : public testing::TestWithParam<LineCase> {};

// Each line is refused whole, and the good line after it still counts.
TEST_P(RefusedLineTest, IsSkipped) {
  const std::string good = "删除\tok.zip\t1\t2\r\n";
  EXPECT_EQ(pending_jobs::Parse(GetParam().line + "\r\n" + good),
            (std::vector<Job>{{Kind::kRemove, "ok.zip", {1, 2}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLineTest,
    testing::Values(LineCase{{"UnknownKind"}, "暂停\ta.zip\t1\t2"}, LineCase{{"KindWithSpace"}, "删除 \ta.zip\t1\t2"},
                    LineCase{{"ThreeFields"}, "删除\ta.zip\t1"}, LineCase{{"FiveFields"}, "删除\ta.zip\t1\t2\t3"},
                    LineCase{{"SpacesForTabs"}, "删除 a.zip 1 2"}, LineCase{{"EmptyName"}, "删除\t\t1\t2"},
                    LineCase{{"Dot"}, "删除\t.\t1\t2"}, LineCase{{"DotDot"}, "删除\t..\t1\t2"},
                    LineCase{{"ParentPath"}, "删除\t..\\..\\Windows\\a.zip\t1\t2"},
                    LineCase{{"SubPath"}, "删除\tsub\\a.zip\t1\t2"}, LineCase{{"Slash"}, "删除\ta/b.zip\t1\t2"},
                    LineCase{{"Drive"}, "删除\tC:a.zip\t1\t2"}, LineCase{{"Wildcard"}, "删除\t*.zip\t1\t2"},
                    LineCase{{"ControlCharacter"}, "删除\ta\x01.zip\t1\t2"},
                    LineCase{{"LoneCarriageReturn"}, "删除\ta\r.zip\t1\t2"},
                    LineCase{{"LoneLeadByteAtEnd"}, "删除\ta.zip\xB0\t1\t2"},
                    LineCase{{"LeadByteBeforeSlash"}, "删除\t\xB0/x.zip\t1\t2"},
                    LineCase{{"LetterInSize"}, "删除\ta.zip\t1x\t2"}, LineCase{{"NegativeSize"}, "删除\ta.zip\t-1\t2"},
                    LineCase{{"PlusSize"}, "删除\ta.zip\t+1\t2"}, LineCase{{"EmptyTime"}, "删除\ta.zip\t1\t"},
                    LineCase{{"SizePast64Bits"}, "删除\ta.zip\t18446744073709551616\t2"},
                    LineCase{{"TimeOfTwentyOneDigits"}, "删除\ta.zip\t1\t000000000000000000002"}),
    test_support::CaseName());

TEST(PendingJobTextTest, ReadsAnyLineEndAndStopsAtTerminator) {
  const std::vector<Job> two = {{Kind::kRemove, "a.zip", {1, 2}}, {Kind::kMoveToData, "b.zip", {3, 4}}};
  EXPECT_EQ(pending_jobs::Parse("删除\ta.zip\t1\t2\n移至DATA\tb.zip\t3\t4"), two);
  EXPECT_EQ(pending_jobs::Parse("\r\n\r\n删除\ta.zip\t1\t2\r\n\r\n移至DATA\tb.zip\t3\t4\r\n\r\n"), two);
  EXPECT_EQ(pending_jobs::Parse("删除\ta.zip\t1\t2\r\n\0移至DATA\tb.zip\t3\t4\r\n"s),
            (std::vector<Job>{two.front()}));
  EXPECT_EQ(pending_jobs::Parse("删除\ta.zip\t1\t2\r\n\x1A移至DATA\tb.zip\t3\t4\r\n"), (std::vector<Job>{two.front()}));
  EXPECT_EQ(pending_jobs::Parse(""), std::vector<Job>{});
}

// A package is removed once and moved once, whatever the case of its name.
TEST(PendingJobTextTest, DuplicateWorkIsReadOnce) {
  EXPECT_EQ(pending_jobs::Parse("删除\ta.zip\t1\t2\r\n全部删除\tA.ZIP\t1\t2\r\n移至DATA\ta.zip\t1\t2\r\n"
                                "移至DATA\tA.zip\t5\t6\r\n删除\tb.zip\t1\t2\r\n"),
            (std::vector<Job>{{Kind::kRemove, "a.zip", {1, 2}},
                              {Kind::kMoveToData, "a.zip", {1, 2}},
                              {Kind::kRemove, "b.zip", {1, 2}}}));
}

TEST(PendingJobTextTest, SerializeLeavesOutNamesItCouldNotReadBack) {
  EXPECT_EQ(pending_jobs::Serialize({{Kind::kRemove, "..\\x.zip", {1, 2}}, {Kind::kRemove, "a.zip", {1, 2}}}),
            "删除\ta.zip\t1\t2\r\n");
}

TEST(PendingJobTextTest, PackageNames) {
  for (const std::string& name :
       std::vector<std::string>{"a.zip", "阿狸 (1).zip", "x.zipx", ".zip", "€.zip", kTrailBackslash + ".zip"}) {
    EXPECT_TRUE(pending_jobs::IsPackageName(name)) << name;
  }
  for (const std::string& name :
       std::vector<std::string>{"", ".", "..", "a\\b.zip", "a|b.zip", "a\"b", "a<b", "a?b", "a\tb", "\xFF.zip"}) {
    EXPECT_FALSE(pending_jobs::IsPackageName(name)) << name;
  }
}

// The row of a package shows its first job's word; names match as the file
// system matches them, a trail byte that is a letter never folded.
TEST(PendingJobTextTest, StateWordOfTheFirstJob) {
  const std::vector<Job> jobs = {{Kind::kMoveToData, "a.zip", {}}, {Kind::kRemove, "a.zip", {}},
                                 {Kind::kRemoveAll, "b.zip", {}}, {Kind::kRemove, "\xB0\x41.zip", {}}};
  const std::string game = "D:\\英雄联盟";
  EXPECT_EQ(pending_jobs::StateOf(jobs, game, "A.ZIP"), pending_jobs::kPendingMove);
  EXPECT_EQ(pending_jobs::StateOf(jobs, game, "b.zip"), pending_jobs::kPendingRemoval);
  EXPECT_EQ(pending_jobs::StateOf(jobs, game, "\xB0\x41.zip"), pending_jobs::kPendingRemoval);
  EXPECT_EQ(pending_jobs::StateOf(jobs, game, "\xB0\x61.zip"), "");
  EXPECT_EQ(pending_jobs::StateOf(jobs, game, "c.zip"), "");
}

// A job belongs to the game folder it was kept for: another install's
// package of the same name is not touched, nor shown as waiting. A job of an
// older version, which named no folder, belongs to whichever is current.
TEST(PendingJobTextTest, JobsBelongToTheirGameFolder) {
  const std::string a = "D:\\WeGameApps\\英雄联盟", b = "E:\\英雄联盟";
  const std::vector<Job> jobs = {{Kind::kRemove, "x.zip", {1, 2}, a},
                                 {Kind::kMoveToData, "x.zip", {1, 2}, b},
                                 {Kind::kRemove, "old.zip", {1, 2}, ""}};
  const std::string text = pending_jobs::Serialize(jobs);
  EXPECT_EQ(text,
            "删除\tx.zip\t1\t2\tD:\\WeGameApps\\英雄联盟\r\n"
            "移至DATA\tx.zip\t1\t2\tE:\\英雄联盟\r\n"
            "删除\told.zip\t1\t2\r\n");
  EXPECT_EQ(pending_jobs::Parse(text), jobs);
  EXPECT_EQ(pending_jobs::StateOf(jobs, a, "x.zip"), pending_jobs::kPendingRemoval);
  EXPECT_EQ(pending_jobs::StateOf(jobs, "e:\\英雄联盟", "X.ZIP"), pending_jobs::kPendingMove);
  EXPECT_EQ(pending_jobs::StateOf(jobs, "F:\\其他", "x.zip"), "");
  EXPECT_EQ(pending_jobs::StateOf(jobs, "F:\\其他", "old.zip"), pending_jobs::kPendingRemoval);
  // The same work at two folders is two jobs.
  EXPECT_FALSE(pending_jobs::SameWork(jobs[0], Job{Kind::kRemove, "x.zip", {1, 2}, b}));
  EXPECT_TRUE(pending_jobs::SameWork(jobs[0], Job{Kind::kRemoveAll, "X.zip", {3, 4}, "d:\\wegameapps\\英雄联盟"}));
  for (const std::string& folder :
       std::vector<std::string>{"C:\\", "\\\\server\\share\\lol", "D:\\" + kTrailBackslash + "\\游戏"}) {
    EXPECT_TRUE(pending_jobs::IsGameFolder(folder)) << folder;
  }
  for (const std::string& folder : std::vector<std::string>{"", "游戏", "D:", "D:relative", "\\single", "D:\\a:b",
                                                           "D:\\a*", "D:\\a\x01", "D:\\a\xB0"}) {
    EXPECT_FALSE(pending_jobs::IsGameFolder(folder)) << folder;
  }
}

}  // namespace
