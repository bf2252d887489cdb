/*
 * Looks up sections and keys in INI text held in memory and compares each result with the expected
 * one. A table of cases runs against one shared text, and every case parses it afresh into its own
 * snapshot, so no case depends on another. A separate test covers a double-byte character inside a
 * section name.
 */
#include "base/ini_text.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

// What the program's own files look like, plus what hand edits leave behind.
const std::string kFile =
    "; written by hand\r\n"
    "stray=before any section\r\n"
    "[Ahri.zip]\r\n值=九尾妖狐 - 阿狸\r\n"
    "[Empty.zip]\r\n值=\r\n"
    "  [ Spaced.zip ]  \r\n  值  =  padded value  \r\n"
    "[Quoted.zip]\r\n值=\"quoted\"\r\n"
    "[Single.zip]\r\n值='single'\r\n"
    "[Half.zip]\r\n值=\"half\r\n"
    "[[Skin]Ahri.zip]\r\n值=brackets\r\n"
    "[Dup.zip]\r\n值=first\r\n[Dup.zip]\r\n值=second\r\n其他=later key\r\n"
    "[Unix.zip]\n值=line feeds\n"
    "[NoEquals.zip]\r\n值\r\n";

struct FindCase : test_support::NamedCase {
  std::string section;
  std::string key;
  // nullopt means the section or key was not found; an empty string means the key is there without
  // a value.
  std::optional<std::string> expected;
};

class SnapshotTest : public testing::TestWithParam<FindCase> {};

TEST_P(SnapshotTest, FindsWhatTheProfileFunctionsWould) {
  ini::Snapshot snapshot(kFile);
  EXPECT_EQ(snapshot.Find(GetParam().section, GetParam().key), GetParam().expected);
}

// Dup.zip stands twice in the text: 值 gives "first" from the earlier section, while 其他, found only
// in the later one, still gives "later key". A lookup therefore cannot stop at the first section
// that matches by name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnapshotTest,
    testing::Values(FindCase{{"Plain"}, "Ahri.zip", "值", "九尾妖狐 - 阿狸"},
                    FindCase{{"AsciiCaseIgnored"}, "AHRI.ZIP", "值", "九尾妖狐 - 阿狸"},
                    FindCase{{"EmptyValue"}, "Empty.zip", "值", ""},
                    FindCase{{"MissingSection"}, "Garen.zip", "值", std::nullopt},
                    FindCase{{"MissingKey"}, "Ahri.zip", "键", std::nullopt},
                    FindCase{{"BlanksAroundNamesAndValue"}, "Spaced.zip", "值", "padded value"},
                    FindCase{{"DoubleQuotesStripped"}, "Quoted.zip", "值", "quoted"},
                    FindCase{{"SingleQuotesStripped"}, "Single.zip", "值", "single"},
                    FindCase{{"UnmatchedQuoteKept"}, "Half.zip", "值", "\"half"},
                    FindCase{{"NameUpToLastBracket"}, "[Skin]Ahri.zip", "值", "brackets"},
                    FindCase{{"FirstSectionWins"}, "Dup.zip", "值", "first"},
                    FindCase{{"LaterSectionOfSameName"}, "Dup.zip", "其他", "later key"},
                    FindCase{{"LineFeedsOnly"}, "Unix.zip", "值", "line feeds"},
                    FindCase{{"KeyWithoutEquals"}, "NoEquals.zip", "值", ""},
                    FindCase{{"KeyBeforeAnySectionIgnored"}, "", "stray", std::nullopt}),
    test_support::CaseName());

TEST(SnapshotGbkTest, BracketAsSecondByteDoesNotEndTheName) {
  // 85 5D is one GBK character whose second byte is ']'.
  ini::Snapshot snapshot("[a\x85\x5D" "b.zip]\r\n值=x\r\n");
  // The literal is split because a hex escape takes in every hex digit that follows: joined to the
  // next part, \x5D would swallow the b as well.
  EXPECT_EQ(snapshot.Find("a\x85\x5D" "b.zip", "值"), "x");
}

}  // namespace
