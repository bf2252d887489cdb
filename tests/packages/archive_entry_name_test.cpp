// Which archive entry names may be written below the destination, and where.
#include "packages/archive_entry_name.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

// Runs a table of archive entry names through archive_entry::TargetOf, one test per row. A row
// holds the raw name, whether a target is expected at all and, if so, its path below the
// destination and whether it is a folder. Refusal shows as an empty optional, so path and folder
// are compared just for the accepted rows. Accepted paths come back relative, joined with
// backslashes and without a trailing one.
struct EntryCase : test_support::NamedCase {
  std::string entry;
  bool written;
  std::string path;
  bool folder;
};

class EntryTarget : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryTarget, MapsOrRefuses) {
  const EntryCase& c = GetParam();
  auto target = archive_entry::TargetOf(c.entry);
  ASSERT_EQ(target.has_value(), c.written);
  // A refused name has no target to read. The assertion above has already settled that the refusal
  // was expected.
  if (!target) return;
  EXPECT_EQ(target->relativePath, c.path);
  EXPECT_EQ(target->folder, c.folder);
}

// "表" is B1 ED; "乗" is not GBK, but 81 5C is a GBK character whose second
// byte is a backslash.
const std::string kTrailBackslash = "\x81\x5C";

// "a//./b/" drops its empty and "." components and keeps a and b, giving "a\b"; its trailing slash
// makes it a folder. In "a", 81 5C, "b" the 5C belongs to the character begun by 81, so the name
// stays whole, and 81 5C ".." is one odd name, not a step up. The rows with a NUL pass a length,
// since a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryTarget,
    testing::Values(
        EntryCase{{"plain_file"}, "DATA/Characters/Ahri/Ahri.dds", true, "DATA\\Characters\\Ahri\\Ahri.dds", false},
        EntryCase{{"folder_entry"}, "DATA/Characters/Ahri/", true, "DATA\\Characters\\Ahri", true},
        EntryCase{{"backslash_separators"}, "DATA\\Characters\\a.dds", true, "DATA\\Characters\\a.dds", false},
        EntryCase{{"double_and_dot_components"}, "a//./b/", true, "a\\b", true},
        EntryCase{{"gbk_name"}, "皮肤/阿狸.dds", true, "皮肤\\阿狸.dds", false},
        EntryCase{{"trail_byte_backslash_is_no_separator"}, "a" + kTrailBackslash + "b", true,
                  "a" + kTrailBackslash + "b", false},
        EntryCase{{"trail_byte_backslash_then_dotdot_is_one_name"}, kTrailBackslash + "..", true,
                  kTrailBackslash + "..", false},
        EntryCase{{"dots_inside_a_name"}, "a..b/c", true, "a..b\\c", false},
        EntryCase{{"parent_slash"}, "../evil.txt", false, "", false},
        EntryCase{{"parent_backslash"}, "..\\evil.txt", false, "", false},
        EntryCase{{"parent_in_the_middle"}, "DATA/../../evil.txt", false, "", false},
        EntryCase{{"parent_mixed"}, "DATA\\..//evil", false, "", false},
        EntryCase{{"parent_at_end"}, "DATA/..", false, "", false},
        EntryCase{{"dots_and_spaces"}, "DATA/.. /x", false, "", false},
        EntryCase{{"three_dots"}, ".../x", false, "", false},
        EntryCase{{"absolute_slash"}, "/etc/evil", false, "", false},
        EntryCase{{"absolute_backslash"}, "\\Windows\\evil", false, "", false},
        EntryCase{{"unc"}, "\\\\server\\share\\evil", false, "", false},
        EntryCase{{"drive_letter"}, "C:/evil.txt", false, "", false},
        EntryCase{{"drive_relative"}, "C:evil.txt", false, "", false},
        EntryCase{{"drive_backslash"}, "D:\\evil.txt", false, "", false},
        EntryCase{{"drive_later"}, "a/C:/evil.txt", false, "", false},
        EntryCase{{"stream"}, "a.txt:hidden", false, "", false},
        EntryCase{{"nul_after_parent"}, std::string("..\0x", 4), false, "", false},
        EntryCase{{"nul_inside_a_name"}, std::string("DATA/a\0b.dds", 13), false, "", false},
        EntryCase{{"control_byte"}, "DATA/a\tb.dds", false, "", false},
        EntryCase{{"delete_byte"}, "DATA/a\x7F.dds", false, "", false},
        EntryCase{{"empty"}, "", false, "", false},
        EntryCase{{"only_dot"}, "./", false, "", false},
        EntryCase{{"only_separators"}, "//", false, "", false}),
    test_support::CaseName());

}  // namespace
