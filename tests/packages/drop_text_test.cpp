// The Dropped-file text and the drop handler's one-or-several test.
#include "packages/drop_text.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

TEST(DropText, OnePathAloneSeveralEachEndedByLineBreak) {
  EXPECT_EQ(drop_text::FromPaths({"C:\\a.zip"}), "C:\\a.zip");
  EXPECT_EQ(drop_text::FromPaths({"C:\\a.zip", "C:\\b.zip"}), "C:\\a.zip\r\nC:\\b.zip\r\n");
}

// The name sits in the base struct, so each case below gives it in inner braces before its own
// fields.
struct SeveralCase : test_support::NamedCase {
  const char* text;
  bool several;
};

class SeveralFiles : public testing::TestWithParam<SeveralCase> {};

TEST_P(SeveralFiles, Decides) { EXPECT_EQ(drop_text::HoldsSeveralFiles(GetParam().text), GetParam().several); }

// Both two-path texts hold two line breaks, yet only the pair on one drive counts as several: C:
// with C: is true, C: with D: is false. Counting lines would therefore not satisfy this table.
// Texts too short for a full path must give false.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeveralFiles,
    testing::Values(SeveralCase{{"one_path"}, "C:\\skins\\a.zip", false},
                    SeveralCase{{"one_path_chinese"}, "D:\\皮肤包\\阿狸.zip", false},
                    SeveralCase{{"two_paths_same_drive"}, "C:\\x\\a.zip\r\nC:\\x\\b.zip\r\n", true},
                    SeveralCase{{"three_paths"}, "C:\\a.zip\r\nC:\\b.zip\r\nC:\\c.txt\r\n", true},
                    SeveralCase{{"two_paths_different_drives"}, "C:\\a.zip\r\nD:\\b.zip\r\n", false},
                    SeveralCase{{"empty"}, "", false},
                    SeveralCase{{"short"}, "C:", false}),
    test_support::CaseName());

struct ZipCase : test_support::NamedCase {
  const char* path;
  bool zip;
};

class ZipSuffix : public testing::TestWithParam<ZipCase> {};

TEST_P(ZipSuffix, IgnoresCase) { EXPECT_EQ(drop_text::EndsWithZip(GetParam().path), GetParam().zip); }

// The dot belongs to the suffix, so "azip" fails while ".zip", exactly four characters, passes.
// "zip" is shorter than the suffix and must be refused without reading before its start. Only the
// end counts, so ".zip.rar" is no zip.
INSTANTIATE_TEST_SUITE_P(Cases, ZipSuffix,
                         testing::Values(ZipCase{{"lower"}, "C:\\a.zip", true}, ZipCase{{"upper"}, "C:\\a.ZIP", true},
                                         ZipCase{{"mixed"}, "C:\\a.Zip", true},
                                         ZipCase{{"rar_after_zip"}, "C:\\skin.zip.rar", false},
                                         ZipCase{{"no_dot"}, "C:\\azip", false},
                                         ZipCase{{"bare_suffix"}, ".zip", true}, ZipCase{{"too_short"}, "zip", false},
                                         ZipCase{{"chinese_name"}, "C:\\阿狸.zip", true}),
                         test_support::CaseName());

TEST(DropText, ItemsSplitAtLineBreaks) {
  using V = std::vector<std::string>;
  // The last line break ends an item and does not begin an empty one, so this text and the next,
  // which lacks it, give the same two items.
  EXPECT_EQ(drop_text::Items("C:\\a.zip\r\nC:\\b.zip\r\n"), (V{"C:\\a.zip", "C:\\b.zip"}));
  EXPECT_EQ(drop_text::Items("C:\\a.zip\r\nC:\\b.zip"), (V{"C:\\a.zip", "C:\\b.zip"}));
  // A blank line between paths is kept as an empty item, so callers of Items must expect empty
  // strings.
  EXPECT_EQ(drop_text::Items("C:\\a.zip\r\n\r\nC:\\b.zip\r\n"), (V{"C:\\a.zip", "", "C:\\b.zip"}));
}

}  // namespace
