/*
 * Checks two text functions that need no registry: ParseKeyPath, which splits a path into root and
 * subkey, and TextFromValueData, which cuts value data to text. The path cases share one
 * parameterized body that compares both parts of the result, so a new case is only another row in
 * the table.
 */
#include "desktop/registry_key_path.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

using registry::Root;
using namespace std::string_literals;

struct PathCase : test_support::NamedCase {
  std::string path;
  Root root;
  // Empty for rejected paths, but also for a root followed by a bare backslash; only the root
  // tells the two apart.
  std::string subKey;
};

class ParseKeyPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ParseKeyPathTest, MapsOnlyTheFourFullRootNames) {
  registry::KeyPath parsed = registry::ParseKeyPath(GetParam().path);
  EXPECT_EQ(parsed.root, GetParam().root);
  EXPECT_EQ(parsed.subKey, GetParam().subKey);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseKeyPathTest,
    testing::Values(PathCase{{"CurrentUser"}, "HKEY_CURRENT_USER\\Software\\Tencent\\LOL", Root::kCurrentUser,
                             "Software\\Tencent\\LOL"},
                    PathCase{{"ClassesRoot"}, "HKEY_CLASSES_ROOT\\.txt", Root::kClassesRoot, ".txt"},
                    PathCase{{"LocalMachine"}, "HKEY_LOCAL_MACHINE\\Software", Root::kLocalMachine, "Software"},
                    PathCase{{"Users"}, "HKEY_USERS\\.DEFAULT", Root::kUsers, ".DEFAULT"},
                    PathCase{{"RootOnlyWithBackslash"}, "HKEY_USERS\\", Root::kUsers, ""},
                    PathCase{{"LowerCaseRoot"}, "hkey_current_user\\Software", Root::kNone, ""},
                    PathCase{{"Abbreviation"}, "HKCU\\Software", Root::kNone, ""},
                    PathCase{{"OtherRoot"}, "HKEY_CURRENT_CONFIG\\Software", Root::kNone, ""},
                    PathCase{{"NoBackslash"}, "HKEY_CURRENT_USER", Root::kNone, ""},
                    PathCase{{"Empty"}, "", Root::kNone, ""}),
    test_support::CaseName());

// The s suffix passes zeros on as data: "a\0b\0"s is 4 bytes and yields "a", while text holding no
// zero comes back whole.
TEST(TextFromValueDataTest, EndsAtFirstZeroOrDataEnd) {
  EXPECT_EQ(registry::TextFromValueData("D:\\英雄联盟\0"s), "D:\\英雄联盟");
  EXPECT_EQ(registry::TextFromValueData("no terminator"), "no terminator");
  EXPECT_EQ(registry::TextFromValueData("a\0b\0"s), "a");
  EXPECT_EQ(registry::TextFromValueData(""), "");
}

}  // namespace
