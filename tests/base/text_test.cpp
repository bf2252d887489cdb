/*
 * Checks the byte-string helpers for GBK text: finding, replacing, trimming, taking the text
 * between two markers and cutting at a terminator. They share one rule, that a double-byte
 * character is a unit, so its second byte never matches, folds or ends anything even when it looks
 * like ASCII. Positions are byte offsets counted from 1.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

#include <string>

namespace {

// "表" is B1 ED and "诶" is DA 5C: its second byte is a backslash, the classic
// trap for byte-wise searching in GBK.
const std::string kTable = "\xB1\xED";
const std::string kTrailBackslash = "\xDA\x5C";

// Both start and expected count bytes from 1, and -1 means not found. A start of 0 or past the end
// also gives -1 and is not clamped.
struct FindCase : test_support::NamedCase {
  std::string text;
  std::string needle;
  int start;
  bool ignoreCase;
  int expected;
};

class FindTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTest, ReportsBytePositionFromOne) {
  const FindCase& c = GetParam();
  EXPECT_EQ(text::Find(c.text, c.needle, c.start, c.ignoreCase), c.expected);
}

// NoMatchOnSecondByte searches DA 5C 61 for 5C 61: the bytes agree at position 2, but that is the
// middle of a character, so the answer is -1. StartInsideCharacterSkipsIt starts at byte 2 of DA
// 5C 5C, steps over the trail byte and finds the real backslash at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTest,
    testing::Values(
        FindCase{{"AtStart"}, "abc", "a", 1, false, 1},
        FindCase{{"InMiddle"}, "abcabc", "ca", 1, false, 3},
        FindCase{{"FromStartPosition"}, "abcabc", "abc", 2, false, 4},
        FindCase{{"StartAtMatch"}, "abcabc", "abc", 4, false, 4},
        FindCase{{"Missing"}, "abc", "d", 1, false, -1},
        FindCase{{"EmptyNeedle"}, "abc", "", 1, false, -1},
        FindCase{{"EmptyText"}, "", "a", 1, false, -1},
        FindCase{{"StartBeyondText"}, "abc", "c", 4, false, -1},
        FindCase{{"StartZero"}, "abc", "a", 0, false, -1},
        FindCase{{"CaseExact"}, "ABC", "abc", 1, false, -1},
        FindCase{{"CaseIgnored"}, "xABC", "abc", 1, true, 2},
        // Only ASCII letters fold: a GBK character never matches another.
        FindCase{{"CaseIgnoredLeavesGbkExact"}, "\xB0\xA1", "\xB0\x81", 1, true, -1},
        // 81 41 and 81 61 are two characters: a trail byte is never folded.
        FindCase{{"CaseIgnoredLeavesTrailLettersExact"}, "\x81\x41", "\x81\x61", 1, true, -1},
        FindCase{{"NoMatchOnSecondByte"}, kTrailBackslash + "a", "\\a", 1, false, -1},
        FindCase{{"MatchAfterDoubleByte"}, kTrailBackslash + "\\a", "\\a", 1, false, 3},
        FindCase{{"StartInsideCharacterSkipsIt"}, kTrailBackslash + "\\", "\\", 2, false, 3},
        FindCase{{"GbkNeedle"}, "ab" + kTable + "c", kTable + "c", 1, false, 3},
        FindCase{{"NeedleLongerThanText"}, "ab", "abc", 1, false, -1}),
    test_support::CaseName());

// Replaced text is not searched again. "aaaa" holds two pairs and becomes "aa", not "a", and
// replacing "-" with "+-" ends although the replacement contains the needle. An empty needle
// leaves the text as it is, and matching is exact in letter case.
TEST(ReplaceAllTest, ReplacesNonOverlappingOccurrencesInOnePass) {
  EXPECT_EQ(text::ReplaceAll("aaaa", "aa", "a"), "aa");
  EXPECT_EQ(text::ReplaceAll("a-b-c", "-", "+-"), "a+-b+-c");
  EXPECT_EQ(text::ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(text::ReplaceAll("ABC", "abc", "x"), "ABC");
  EXPECT_EQ(text::ReplaceAll(kTrailBackslash + "\\", "\\", "/"), kTrailBackslash + "/");
}

// A1 A1 is the GBK wide space, and it may be mixed with ASCII spaces at either end. Tabs and line
// breaks are kept, so a caller that wants them gone has to remove them itself.
TEST(TrimTest, DropsAsciiAndDoubleByteSpacesOnly) {
  const std::string wide = "\xA1\xA1";
  EXPECT_EQ(text::Trim("  a b  "), "a b");
  EXPECT_EQ(text::Trim(wide + " a" + wide), "a");
  EXPECT_EQ(text::Trim("\ta\r\n"), "\ta\r\n");
  EXPECT_EQ(text::Trim("   "), "");
  EXPECT_EQ(text::Trim(""), "");
  // B0 A1 is one character: its trail byte followed by A1 is not a space.
  EXPECT_EQ(text::Trim("\xB0\xA1\xA1"), "\xB0\xA1\xA1");
  EXPECT_EQ(text::Trim(kTable + " " + wide), kTable);
}

struct BetweenCase : test_support::NamedCase {
  std::string text;
  std::string left;
  std::string right;
  int start;
  bool ignoreCase;
  std::string expected;
};

class BetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(BetweenTest, ReturnsTextBetweenMarkers) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(text::Between(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected);
}

// The right marker is looked for after the end of the left one, so "ab" with "a" on both sides
// gives "". A missing marker and an empty middle both return "", and the caller cannot tell them
// apart. In QuoteWord, #引号 inside a marker stands for a double quote, so the markers act as v="
// and ".
INSTANTIATE_TEST_SUITE_P(
    Cases, BetweenTest,
    testing::Values(
        BetweenCase{{"Simple"}, "<a>x</a>", "<a>", "</a>", 1, false, "x"},
        BetweenCase{{"FirstPair"}, "[1][2]", "[", "]", 1, false, "1"},
        BetweenCase{{"FromStart"}, "[1][2]", "[", "]", 2, false, "2"},
        BetweenCase{{"EmptyBetween"}, "[]", "[", "]", 1, false, ""},
        BetweenCase{{"LeftMissing"}, "x]", "[", "]", 1, false, ""},
        BetweenCase{{"RightMissing"}, "[x", "[", "]", 1, false, ""},
        BetweenCase{{"RightSearchedAfterLeftEnd"}, "ab", "a", "a", 1, false, ""},
        BetweenCase{{"SameMarkers"}, "|x|", "|", "|", 1, false, "x"},
        BetweenCase{{"QuoteWord"}, "v=\"2.7.1\";", "v=#引号", "#引号", 1, false, "2.7.1"},
        BetweenCase{{"CaseIgnored"}, "<A>x</a>", "<a>", "</A>", 1, true, "x"},
        BetweenCase{{"CaseExact"}, "<A>x</a>", "<a>", "</a>", 1, false, ""},
        BetweenCase{{"GbkContent"}, "[" + kTable + "]", "[", "]", 1, false, kTable}),
    test_support::CaseName());

// The s suffix keeps the zero bytes in the literals. In the last case the bytes are 81 1A 61 1A:
// the first 1A belongs to 81, so the cut falls at the fourth byte and three remain.
TEST(CutAtTerminatorTest, StopsAtZeroOrCtrlZOnCharacterBoundary) {
  using namespace std::string_literals;
  EXPECT_EQ(text::CutAtTerminator("ab\0cd"s), "ab");
  EXPECT_EQ(text::CutAtTerminator("ab\x1A" "cd"s), "ab");
  EXPECT_EQ(text::CutAtTerminator("\0ab"s), "");
  EXPECT_EQ(text::CutAtTerminator("abc"s), "abc");
  // 81 1A is one double-byte character, not a Ctrl-Z.
  EXPECT_EQ(text::CutAtTerminator("\x81\x1A" "a\x1A"s), "\x81\x1A" "a");
}

}  // namespace
