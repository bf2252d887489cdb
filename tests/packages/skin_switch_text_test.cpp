// The one-click switch's pure part: the "切换皮肤" menu built from the
// packages, and the mount list text a switch or "全部暂停" writes.
#include "packages/skin_switch_text.h"

#include <gtest/gtest.h>

#include <cctype>

#include "tests/support/named_case.h"

namespace {

using skin_switch::MenuHero;
using skin_switch::MenuPackage;
using skin_switch::Package;

// The text before a package's name in the menu is its hero's full title, and heroes are matched by
// this whole string. The tests that sort do so by its bytes.
const char* const kAhri = "九尾妖狐 - 阿狸";
const char* const kYasuo = "疾风剑豪 - 亚索";
const char* const kZed = "影流之主 - 劫";

// Byte order stands in for the locale's order.
bool ByBytes(const std::string& a, const std::string& b) { return a < b; }

// Groups eight packages by hero and sorts twice, heroes by title and then packages by name,
// carrying each package's flag along. yasuo-2.zip lands before yasuo.zip because '-' (0x2D) is
// less than '.' (0x2E).
TEST(SwitchMenuTest, HeroesWithTwoOrMorePackagesInOrder) {
  const std::vector<Package> packages = {
      {"z-ahri.zip", kAhri, false}, {"yasuo.zip", kYasuo, true},     {"a-ahri.zip", kAhri, true},
      {"zed.zip", kZed, true},      {"mystery.zip", "", true},        {"other.zip", "", false},
      {"m-ahri.zip", kAhri, false}, {"yasuo-2.zip", kYasuo, false}};
  // In GBK byte order 疾 comes before 九; 影 has one package, and packages
  // without a known hero belong to nobody.
  EXPECT_EQ(skin_switch::BuildMenu(packages, ByBytes),
            (std::vector<MenuHero>{
                {kYasuo, {{"yasuo-2.zip", false}, {"yasuo.zip", true}}},
                {kAhri, {{"a-ahri.zip", true}, {"m-ahri.zip", false}, {"z-ahri.zip", false}}},
            }));
}

TEST(SwitchMenuTest, EqualNamesKeepTheFolderOrder) {
  // Calls B.zip and b.zip equal, so the comparison alone can't order them and the result shows
  // what the sort does with ties.
  auto caseless = [](const std::string& a, const std::string& b) {
    std::string x = a, y = b;
    // std::tolower is undefined for negative values, and bytes above 0x7F are negative where char
    // is signed, hence the cast.
    for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : y) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return x < y;
  };
  const std::vector<Package> packages = {{"B.zip", kAhri, false}, {"a.zip", kAhri, false}, {"b.zip", kAhri, true}};
  // a.zip moves to the front, while B.zip and b.zip keep their input order (positions 0 and 2). An
  // unstable sort could swap them.
  EXPECT_EQ(skin_switch::BuildMenu(packages, caseless),
            (std::vector<MenuHero>{{kAhri, {{"a.zip", false}, {"B.zip", false}, {"b.zip", true}}}}));
  EXPECT_EQ(skin_switch::BuildMenu({}, ByBytes), std::vector<MenuHero>{});
}

TEST(SwitchMenuTest, OthersOfTheChosenHero) {
  const std::vector<Package> packages = {
      {"a.zip", kAhri, true}, {"b.zip", kAhri, false}, {"c.zip", kYasuo, true}, {"d.zip", "", true}, {"e.zip", "", true}};
  // The chosen name is matched without regard to case, so "B.ZIP" finds b.zip, and the chosen
  // package itself is left out of the answer.
  EXPECT_EQ(skin_switch::SameHeroOthers(packages, "B.ZIP"), std::vector<std::string>{"a.zip"});
  EXPECT_EQ(skin_switch::SameHeroOthers(packages, "c.zip"), std::vector<std::string>{});
  // Unknown heroes are nobody's: the other unknown package is not paused.
  EXPECT_EQ(skin_switch::SameHeroOthers(packages, "d.zip"), std::vector<std::string>{});
  // A name that is in no package has no hero to look up, so there is nothing to pause.
  EXPECT_EQ(skin_switch::SameHeroOthers(packages, "gone.zip"), std::vector<std::string>{});
  // Unlike SameHeroOthers this leaves nobody out: a.zip is flagged and b.zip is not, yet both come
  // back.
  EXPECT_EQ(skin_switch::PackagesOf(packages, kAhri), (std::vector<std::string>{"a.zip", "b.zip"}));
  // d.zip and e.zip both carry an empty hero, but asking for the empty hero must not gather them.
  EXPECT_EQ(skin_switch::PackagesOf(packages, ""), std::vector<std::string>{});
}

// One switch: the list text before, the package picked, the packages to take out, and the exact
// text expected after.
struct SwitchCase : test_support::NamedCase {
  std::string loaded;
  std::string chosen;
  std::vector<std::string> others;
  std::string switched;
};

class SwitchedTextTest : public testing::TestWithParam<SwitchCase> {};

// Compares the whole text, so a lost or added line break fails as surely as a wrong line.
TEST_P(SwitchedTextTest, ChosenMountedOnceOthersGoneGameLinesKept) {
  EXPECT_EQ(skin_switch::SwitchedText(GetParam().loaded, GetParam().chosen, GetParam().others), GetParam().switched);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchedTextTest,
    testing::Values(
        SwitchCase{{"SwapsTheMountedOne"},
                   "Aatrox.zip\r\nSkins\\a.zip\r\nYasuo.zip\r\n",
                   "b.zip",
                   {"a.zip"},
                   "Aatrox.zip\r\nYasuo.zip\r\nSkins\\b.zip"},
        SwitchCase{{"PausesEveryOtherLineInAnyCase"},
                   "Skins\\A.ZIP\r\nAatrox.zip\r\nSkins\\c.zip\r\nSkins\\a.zip\r\n",
                   "b.zip",
                   {"a.zip", "c.zip"},
                   "Aatrox.zip\r\nSkins\\b.zip"},
        SwitchCase{{"ChosenAlreadyMountedStays"},
                   "Aatrox.zip\r\nSkins\\b.zip\r\nSkins\\a.zip\r\n",
                   "B.zip",
                   {"a.zip"},
                   "Aatrox.zip\r\nSkins\\b.zip\r\n"},
        SwitchCase{{"NothingElseMounted"}, "Aatrox.zip\r\n", "b.zip", {"a.zip"}, "Aatrox.zip\r\nSkins\\b.zip"},
        SwitchCase{{"EmptyList"}, "\r\n", "b.zip", {}, "\r\nSkins\\b.zip"},
        SwitchCase{{"LastLineWithoutBreak"},
                   "Aatrox.zip\r\nSkins\\a.zip",
                   "b.zip",
                   {"a.zip"},
                   "Aatrox.zip\r\nSkins\\b.zip"},
        SwitchCase{{"LongerNameIsAnotherPackage"},
                   "Skins\\a.zip.zip\r\n",
                   "b.zip",
                   {"a.zip"},
                   "Skins\\a.zip.zip\r\nSkins\\b.zip"}),
    test_support::CaseName());

TEST(PausedTextTest, TakesOutOnlyTheHerosLines) {
  // Each removed line takes its own break with it, so the lines around it join up without a blank
  // line between them.
  EXPECT_EQ(skin_switch::PausedText("Aatrox.zip\r\nSkins\\a.zip\r\nSkins\\x.zip\r\nSkins\\b.zip\r\n", {"a.zip", "b.zip"}),
            "Aatrox.zip\r\nSkins\\x.zip\r\n");
  // Nothing of the hero mounted: the text as it was, byte for byte.
  EXPECT_EQ(skin_switch::PausedText("Aatrox.zip\r\n\r\n\r\nSkins\\x.zip", {"a.zip"}),
            "Aatrox.zip\r\n\r\n\r\nSkins\\x.zip");
}

}  // namespace
