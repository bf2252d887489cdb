// A champion for packages that came without one.
#include "packages/hero_discovery.h"

#include <gtest/gtest.h>

#include "base/game_paths.h"
#include "base/settings.h"
#include "tests/packages/package_fixture.h"

namespace {

using test_packages::PackageEntries;

class HeroDiscoveryTest : public test_packages::PackageTest {};

TEST_F(HeroDiscoveryTest, HandCopiedPackagesGetTheirChampion) {
  ASSERT_TRUE(test_packages::MakeZip(Skin("ahri.zip"), PackageEntries("DATA", "Ahri")));
  ASSERT_TRUE(test_packages::MakeZip(Skin("annie.zip"), PackageEntries("Game/DATA", "annie")));
  ASSERT_TRUE(test_packages::MakeZip(Skin("unknown.zip"), PackageEntries("DATA", "Kindred")));
  ASSERT_TRUE(test_packages::MakeZip(Skin("layout.zip"), {{"Stuff/x.dds", "x"}}));
  ASSERT_TRUE(test_support::WriteBytes(Skin("broken.zip"), "PK not really"));
  // Recorded by an import, even with an empty value: left as it is.
  ASSERT_TRUE(test_packages::MakeZip(Skin("recorded.zip"), PackageEntries("DATA", "Zed")));
  ASSERT_TRUE(settings::Write(settings::HeroNameFile(), "recorded.zip", settings::kKey, ""));

  EXPECT_EQ(hero_discovery::FindMissing(game(), game_paths::ListedPackages(game())), 2u);
  EXPECT_EQ(HeroOf("ahri.zip"), "九尾妖狐 - 阿狸");
  EXPECT_EQ(HeroOf("annie.zip"), "黑暗之女 - 安妮");
  EXPECT_EQ(HeroOf("unknown.zip"), "<none>");  // the list keeps "未知"
  EXPECT_EQ(HeroOf("layout.zip"), "<none>");
  EXPECT_EQ(HeroOf("broken.zip"), "<none>");
  EXPECT_EQ(HeroOf("recorded.zip"), "");
  // Nothing left to find.
  EXPECT_EQ(hero_discovery::FindMissing(game(), game_paths::ListedPackages(game())), 0u);
}

// A budget spent stops the step; the next one goes on where it stopped.
TEST_F(HeroDiscoveryTest, StopsWhenItsTimeIsUpAndGoesOnNextTime) {
  for (const char* name : {"a.zip", "b.zip"}) {
    ASSERT_TRUE(test_packages::MakeZip(Skin(name), PackageEntries("DATA", "Ahri")));
  }
  bool finished = true;
  EXPECT_EQ(hero_discovery::FindMissing(game(), game_paths::ListedPackages(game()), 0, &finished), 0u);
  EXPECT_FALSE(finished);
  EXPECT_EQ(HeroOf("a.zip"), "<none>");
  EXPECT_EQ(hero_discovery::FindMissing(game(), game_paths::ListedPackages(game()), 60000, &finished), 2u);
  EXPECT_TRUE(finished);
}

}  // namespace
