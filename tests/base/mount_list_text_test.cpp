#include "base/mount_list_text.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

#include <string>

namespace {

using namespace std::string_literals;

// The inner braces in each row below fill the NamedCase base. CaseName is passed to the suite as
// its name generator, so the names must stay unique within a table, as GoogleTest requires.
struct LoadCase : test_support::NamedCase {
  std::string fileBytes;
  std::string loaded;
};

class LoadTextTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadTextTest, NormalisesAndEndsWithLineBreak) {
  EXPECT_EQ(mount_list::FromFileBytes(GetParam().fileBytes), GetParam().loaded);
}

// Loading cuts at a zero byte or Ctrl-Z, tidies the breaks and leaves exactly one CR LF at the end
// of these CR LF texts. The s suffix matters: without it "\0A\r\n" would reach std::string as an
// empty C string and the cut would not be exercised. "\x1A" "C" is split because C would otherwise
// be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTextTest,
    testing::Values(
        LoadCase{{"BlankLinesCollapse"}, "A\r\n\r\n\r\nB", "A\r\nB\r\n"},
        LoadCase{{"BreaksAtBothEndsDropped"}, "\r\nA\r\n", "A\r\n"},
        LoadCase{{"BreakAtOneEndKept"}, "\r\nA", "\r\nA\r\n"},
        LoadCase{{"Empty"}, "", "\r\n"},
        LoadCase{{"OnlyBreaks"}, "\r\n\r\n\r\n\r\n\r\n", "\r\n"},
        LoadCase{{"SingleBreak"}, "\r\n", "\r\n"},
        LoadCase{{"ZeroByteCuts"}, "A\r\n\0B\r\n"s, "A\r\n"},
        LoadCase{{"LeadingZeroByte"}, "\0A\r\n"s, "\r\n"},
        LoadCase{{"CtrlZCuts"}, "A\r\nB\x1A" "C"s, "A\r\nB\r\n"},
        LoadCase{{"AlreadyClean"}, "Aatrox.zip\r\nSkins\\a.zip\r\n", "Aatrox.zip\r\nSkins\\a.zip\r\n"},
        LoadCase{{"BareLineFeedsUntouched"}, "A\n\nB", "A\n\nB\r\n"},
        // CR LF is never the second byte of a GBK character: a stray lead
        // byte at the end of a line hides no blank line after it.
        LoadCase{{"BlankLinesAfterStrayLeadByteCollapse"}, "A\xA8\r\n\r\n\r\nB", "A\xA8\r\nB\r\n"},
        LoadCase{{"PairsTrimmedRepeatedly"}, "\r\n\r\nA\r\n\r\nB\r\n\r\n", "A\r\nB\r\n"}),
    test_support::CaseName());

// A break is trimmed only as a pair, one from the front and one from the back. "A\r\n" has none in
// front and so keeps its own, while "\r\nA\r\nB\r\n" loses both outer ones. A lone "\r\n" serves
// as both ends and leaves nothing; FromFileBytes is what puts a final break back.
TEST(NormaliseTest, TrimsOnlyWhileBothEndsHaveBreaks) {
  EXPECT_EQ(mount_list::Normalise("\r\n"), "");
  EXPECT_EQ(mount_list::Normalise("A\r\n"), "A\r\n");
  EXPECT_EQ(mount_list::Normalise("\r\nA\r\nB\r\n"), "A\r\nB");
}

struct MountedCase : test_support::NamedCase {
  std::string text;
  std::string package;
  bool mounted;
};

class MountedTest : public testing::TestWithParam<MountedCase> {};

// The one-question answer and the many-question answer the list view uses
// must agree on every case.
TEST_P(MountedTest, FindsMountLineAnywhere) {
  EXPECT_EQ(mount_list::IsMounted(GetParam().text, GetParam().package), GetParam().mounted);
  // MountedLines builds its answer from the text alone, so Contains has to apply the same letter
  // folding and GBK rules that IsMounted applies when it knows the package beforehand.
  EXPECT_EQ(mount_list::MountedLines(GetParam().text).Contains(GetParam().package), GetParam().mounted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MountedTest,
    testing::Values(
        MountedCase{{"ExactLine"}, "x.zip\r\nSkins\\a.zip\r\n", "a.zip", true},
        MountedCase{{"CaseOfLettersIgnored"}, "Skins\\abc.zip\r\n", "ABC.ZIP", true},
        MountedCase{{"OtherName"}, "Skins\\ab.zip\r\n", "b.zip", false},
        // A longer line, or one with more in front, names another archive.
        MountedCase{{"LongerLineIsAnotherArchive"}, "Skins\\a.zip.zip\r\n", "a.zip", false},
        MountedCase{{"PrefixInFrontIsAnotherArchive"}, "MySkins\\a.zip\r\n", "a.zip", false},
        MountedCase{{"FirstLineWithoutBreak"}, "Skins\\a.zip", "a.zip", true},
        MountedCase{{"AfterStrayLeadByte"}, "x\x9e\r\nSkins\\a.zip", "a.zip", true},
        MountedCase{{"BareLineFeedEndsALine"}, "x\nSkins\\a.zip\n", "a.zip", true},
        MountedCase{{"BareNameIsNotMounted"}, "a.zip\r\n", "a.zip", false},
        MountedCase{{"EmptyList"}, "\r\n", "a.zip", false},
        MountedCase{{"GbkName"}, "Skins\\\xB1\xED.zip\r\n", "\xB1\xED.zip", true},
        // Folding applies to ASCII letters only, never to a GBK trail byte
        // that happens to be a letter (81 41 and 81 61 are two characters).
        MountedCase{{"GbkNotFolded"}, "Skins\\\xB1\xED.zip\r\n", "\xB1\xCD.zip", false},
        MountedCase{{"GbkTrailLetterNotFolded"}, "Skins\\\x81\x41.zip\r\n", "\x81\x61.zip", false},
        // A lone lead byte ends the line: the name's last byte is not paired.
        MountedCase{{"LoneLeadByteAtLineEnd"}, "Skins\\a\x81\r\n", "a\x81", true},
        MountedCase{{"NameWithLineBreakIsNeverMounted"}, "Skins\\a\r\nb.zip\r\n", "a\r\nb.zip", false}),
    test_support::CaseName());

// The new line carries no break of its own, so the result ends in the package name. The break
// before it is the one FromFileBytes left: "Yasuo.zip" loads as "Yasuo.zip\r\n", and an empty file
// as "\r\n", which is why the second result starts with a blank line.
TEST(AppendMountLineTest, AddsLineWithoutTrailingBreak) {
  std::string loaded = mount_list::FromFileBytes("Yasuo.zip");
  EXPECT_EQ(mount_list::AppendMountLine(loaded, "b.zip"), "Yasuo.zip\r\nSkins\\b.zip");
  EXPECT_EQ(mount_list::AppendMountLine(mount_list::FromFileBytes(""), "b.zip"), "\r\nSkins\\b.zip");
}

struct RemoveCase : test_support::NamedCase {
  std::string text;
  std::string package;
  std::string expected;
};

class RemoveTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveTest, RemovesEveryLineThatCountsAsMounted) {
  std::string removed = mount_list::RemoveMountLine(GetParam().text, GetParam().package);
  EXPECT_EQ(removed, GetParam().expected);
  // Asking again with the same package catches a line that removal overlooks but the query still
  // counts, such as a repeat or another letter case.
  EXPECT_FALSE(mount_list::IsMounted(removed, GetParam().package));
}

// One break goes with each removed line. In the middle, "x\r\nSkins\a.zip\r\n" keeps the break
// after x; at the end of a text without a final break, the one before the line goes too, so
// "x.zip\r\nSkins\a.zip" becomes "x.zip" with nothing dangling. Two adjacent mount lines must both
// go, so the search has to resume right where the first was cut out.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveTest,
    testing::Values(
        RemoveCase{{"MiddleLine"}, "x.zip\r\nSkins\\a.zip\r\nSkins\\b.zip\r\n", "a.zip", "x.zip\r\nSkins\\b.zip\r\n"},
        RemoveCase{{"LastLineWithoutBreak"}, "x.zip\r\nSkins\\a.zip", "a.zip", "x.zip"},
        RemoveCase{{"EveryOccurrence"}, "x\r\nSkins\\a.zip\r\nSkins\\a.zip\r\ny\r\n", "a.zip", "x\r\ny\r\n"},
        RemoveCase{{"LongerLineStays"}, "x\r\nSkins\\a.zip.zip\r\n", "a.zip", "x\r\nSkins\\a.zip.zip\r\n"},
        RemoveCase{{"LongerAndExact"}, "x\r\nSkins\\a.zip.zip\r\nSkins\\a.zip\r\n", "a.zip",
                   "x\r\nSkins\\a.zip.zip\r\n"},
        RemoveCase{{"FirstLine"}, "Skins\\a.zip\r\nx\r\n", "a.zip", "x\r\n"},
        RemoveCase{{"OnlyLine"}, "Skins\\a.zip", "a.zip", ""},
        RemoveCase{{"AppendedToEmptyList"}, "\r\nSkins\\a.zip", "a.zip", ""},
        RemoveCase{{"FirstAndLast"}, "Skins\\a.zip\r\nx\r\nSkins\\a.zip", "a.zip", "x"},
        RemoveCase{{"OtherCase"}, "x\r\nSkins\\A.ZIP\r\n", "a.zip", "x\r\n"},
        RemoveCase{{"AfterStrayLeadByte"}, "x\x9e\r\nSkins\\a.zip", "a.zip", "x\x9e"},
        RemoveCase{{"BareLineFeeds"}, "x\nSkins\\a.zip\ny\n", "a.zip", "x\ny\n"},
        RemoveCase{{"PrefixInFrontStays"}, "MySkins\\a.zip\r\n", "a.zip", "MySkins\\a.zip\r\n"},
        RemoveCase{{"NotListed"}, "x\r\n", "a.zip", "x\r\n"},
        // The GBK name's trail byte is a backslash; only the whole line goes.
        RemoveCase{{"GbkName"}, "x\r\nSkins\\\xDA\x5C.zip\r\n", "\xDA\x5C.zip", "x\r\n"}),
    test_support::CaseName());

// What a mount set is made of, and what switching to one starts from.
TEST(MountedPackagesTest, NamesEachMountLineOnceAndKeepsTheGamesLines) {
  // Names come in order of first appearance and in their first spelling: A.ZIP repeats a.zip and
  // is dropped, while skins\B.zip counts despite its small s. MySkins\c.zip is no mount line and
  // survives the removal.
  const std::string list = "Aatrox.zip\r\nSkins\\a.zip\r\nskins\\B.zip\r\nMySkins\\c.zip\r\nSkins\\A.ZIP\r\nYasuo.zip";
  EXPECT_EQ(mount_list::MountedPackages(list), (std::vector<std::string>{"a.zip", "B.zip"}));
  EXPECT_EQ(mount_list::RemoveAllMountLines(list), "Aatrox.zip\r\nMySkins\\c.zip\r\nYasuo.zip");
  EXPECT_EQ(mount_list::RemoveAllMountLines("Skins\\a.zip"), "");
  EXPECT_EQ(mount_list::MountedPackages("\r\nSkins\\\r\n"), std::vector<std::string>{});
}

// The check's view of the lines: repeats kept, and the fix that makes one
// line of them.
TEST(MountLineNamesTest, KeepsRepeatsAsSpelled) {
  // Unlike MountedPackages, the second and third lines are reported although they name the same
  // archive, which is how a caller can notice duplicates.
  EXPECT_EQ(mount_list::MountLineNames("Aatrox.zip\r\nSkins\\a.zip\r\nskins\\A.ZIP\r\nSkins\\a.zip"),
            (std::vector<std::string>{"a.zip", "A.ZIP", "a.zip"}));
}

struct KeepFirstCase : test_support::NamedCase {
  std::string text;
  std::string package;
  std::string kept;
};

class KeepFirstMountLineTest : public testing::TestWithParam<KeepFirstCase> {};

TEST_P(KeepFirstMountLineTest, LeavesOneLine) {
  const KeepFirstCase& c = GetParam();
  std::string kept = mount_list::KeepFirstMountLine(c.text, c.package);
  EXPECT_EQ(kept, c.kept);
  // Reads as an implication: if the package was mounted before, it must still be mounted
  // afterwards, so dropping repeats never unmounts it.
  EXPECT_TRUE(mount_list::IsMounted(kept, c.package) || !mount_list::IsMounted(c.text, c.package));
}

// The first mount line stays in its own spelling, even when the package is asked for in another,
// as with A.zip and a.zip. A repeat at the very end takes the break before it along, so
// "y\r\nSKINS\A.ZIP" ends as "y".
INSTANTIATE_TEST_SUITE_P(
    Cases, KeepFirstMountLineTest,
    testing::Values(
        KeepFirstCase{{"TwiceInARow"}, "x\r\nSkins\\a.zip\r\nSkins\\a.zip\r\n", "a.zip", "x\r\nSkins\\a.zip\r\n"},
        KeepFirstCase{{"OtherCaseLater"}, "Skins\\a.zip\r\ny\r\nSKINS\\A.ZIP", "a.zip", "Skins\\a.zip\r\ny"},
        KeepFirstCase{{"FirstSpellingKept"}, "Skins\\A.zip\r\nSkins\\a.zip\r\n", "a.zip", "Skins\\A.zip\r\n"},
        KeepFirstCase{{"LongerNameStays"}, "Skins\\a.zip\r\nSkins\\a.zip.zip\r\nSkins\\a.zip\r\n", "a.zip",
                      "Skins\\a.zip\r\nSkins\\a.zip.zip\r\n"},
        KeepFirstCase{{"SingleLineUnchanged"}, "x\r\nSkins\\a.zip", "a.zip", "x\r\nSkins\\a.zip"}),
    test_support::CaseName());

}  // namespace
