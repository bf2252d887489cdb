// The built-in hero name table and both lookups.
#include "packages/hero_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "packages/builtin_data.h"
#include "tests/support/named_case.h"

namespace {

// Checks the built-in table of hero names as raw text, then the two lookups over it. The table is
// one string of rows such as ahri(九尾妖狐 - 阿狸) with CRLF between them, which Rows splits for the
// tests that look at whole rows. The shape test holds keys and names unique, since a trip from key
// to name and back needs both. Chosen cases then cover the edges of each lookup, and the last test
// takes each row both ways.
std::vector<std::string> Rows() {
  std::string_view table = builtin_data::HeroNameTable();
  std::vector<std::string> rows;
  size_t start = 0;
  for (;;) {
    size_t end = table.find("\r\n", start);
    rows.emplace_back(table.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    // Steps over CR and LF. The last row is added before the loop ends, so a separator at the end
    // of the table would give one more, empty row.
    start = end + 2;
  }
  return rows;
}

TEST(HeroNameTable, HasItsSizeAndShape) {
  std::string_view table = builtin_data::HeroNameTable();
  EXPECT_EQ(table.size(), 3310u);
  EXPECT_FALSE(table.ends_with("\r\n"));
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 122u);
  std::set<std::string> names;
  // Empty sorts before any key, so the first row passes the order check below.
  std::string previousKey;
  for (const std::string& row : rows) {
    size_t open = row.find('(');
    ASSERT_NE(open, std::string::npos) << row;
    std::string key = row.substr(0, open);
    EXPECT_GE(key.size(), 2u) << row;
    EXPECT_LE(key.size(), 12u) << row;
    for (char c : key) EXPECT_TRUE(c >= 'a' && c <= 'z') << row;
    EXPECT_LT(previousKey, key) << row;  // sorted and unique
    previousKey = key;
    ASSERT_EQ(row.back(), ')') << row;
    // Leaves out both parentheses: for "vi(X)" open is 2 and the size is 5, so one byte is taken
    // from position 3.
    std::string name = row.substr(open + 1, row.size() - open - 2);
    EXPECT_EQ(name.find_first_of("()"), std::string::npos) << row;
    EXPECT_NE(name.find(" - "), std::string::npos) << row;
    EXPECT_TRUE(names.insert(name).second) << "display name twice: " << row;
  }
}

// Positions count from 0 in key order, so a row added or taken out moves those after it: a new key
// ahead of "zed" would put zed at 119.
TEST(HeroNameTable, QuotedRowsStandWhereTheyBelong) {
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 122u);
  EXPECT_EQ(rows[0], "aatrox(暗裔剑魔 - 亚托克斯)");
  EXPECT_EQ(rows[1], "ahri(九尾妖狐 - 阿狸)");
  EXPECT_EQ(rows[23], "fiddlesticks(末日使者 - 费德提克)");
  EXPECT_EQ(rows[33], "heimerdinger(大发明家 - 黑默丁格)");
  EXPECT_EQ(rows[59], "masteryi(无极剑圣 - 易)");
  EXPECT_EQ(rows[61], "monkeyking(齐天大圣 - 孙悟空)");
  EXPECT_EQ(rows[108], "vi(皮城执法官 - 蔚)");
  EXPECT_EQ(rows[118], "zed(影流之主 - 劫)");
  EXPECT_EQ(rows[121], "zyra(荆棘之兴 - 婕拉)");
}

// Serves both lookups: for KeyLookup, folder holds a display name and expected a key. An empty
// expected value stands for no row found.
struct NameCase : test_support::NamedCase {
  const char* folder;
  const char* expected;
};

class DisplayNameLookup : public testing::TestWithParam<NameCase> {};

TEST_P(DisplayNameLookup, GivesTheRowsName) {
  EXPECT_EQ(hero_names::DisplayName(GetParam().folder), GetParam().expected);
}

// Letter case does not matter, and the tail of a key is enough: "ri" gives the name in the row of
// "ahri".
INSTANTIATE_TEST_SUITE_P(Cases, DisplayNameLookup,
                         testing::Values(NameCase{{"lower"}, "ahri", "九尾妖狐 - 阿狸"},
                                         NameCase{{"mixed_case"}, "Ahri", "九尾妖狐 - 阿狸"},
                                         NameCase{{"upper"}, "AHRI", "九尾妖狐 - 阿狸"},
                                         NameCase{{"camel_case_key"}, "MonkeyKing", "齐天大圣 - 孙悟空"},
                                         NameCase{{"short_key_not_longer_one"}, "Vi", "皮城执法官 - 蔚"},
                                         NameCase{{"first_row"}, "Aatrox", "暗裔剑魔 - 亚托克斯"},
                                         NameCase{{"last_row"}, "Zyra", "荆棘之兴 - 婕拉"},
                                         NameCase{{"twelve_letters"}, "FiddleSticks", "末日使者 - 费德提克"},
                                         NameCase{{"no_row"}, "Kindred", ""},
                                         NameCase{{"tail_of_a_key"}, "ri", "九尾妖狐 - 阿狸"},
                                         NameCase{{"empty"}, "", ""},
                                         NameCase{{"parenthesis_only"}, "(", ""}),
                         test_support::CaseName());

class KeyLookup : public testing::TestWithParam<NameCase> {};

TEST_P(KeyLookup, GivesTheRowsKey) { EXPECT_EQ(hero_names::Key(GetParam().folder), GetParam().expected); }

// A display name has to be given whole and without its parentheses: either half of "荆棘之兴 - 婕拉"
// alone gives an empty key.
INSTANTIATE_TEST_SUITE_P(Cases, KeyLookup,
                         testing::Values(NameCase{{"first_row"}, "暗裔剑魔 - 亚托克斯", "aatrox"},
                                         NameCase{{"twelve_letters"}, "大发明家 - 黑默丁格", "heimerdinger"},
                                         NameCase{{"last_row"}, "荆棘之兴 - 婕拉", "zyra"},
                                         NameCase{{"shortest_key"}, "皮城执法官 - 蔚", "vi"},
                                         NameCase{{"name_part_alone"}, "婕拉", ""},
                                         NameCase{{"epithet_alone"}, "荆棘之兴", ""},
                                         NameCase{{"empty"}, "", ""},
                                         NameCase{{"with_parenthesis"}, "(荆棘之兴 - 婕拉)", ""}),
                         test_support::CaseName());

TEST(HeroNameLookups, EveryRowGoesBothWays) {
  for (const std::string& row : Rows()) {
    std::string key = row.substr(0, row.find('('));
    std::string name = row.substr(key.size() + 1, row.size() - key.size() - 2);
    EXPECT_EQ(hero_names::DisplayName(key), name) << row;
    EXPECT_EQ(hero_names::Key(name), key) << row;
  }
}

}  // namespace
