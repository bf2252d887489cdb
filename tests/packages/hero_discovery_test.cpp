// A champion for packages that came without one.
#include "packages/hero_discovery.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/game_paths.h"
#include "base/settings.h"
#include "packages/hero_record.h"
#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

namespace {

using test_packages::PackageEntries;

class HeroDiscoveryTest : public test_packages::PackageTest {};

TEST_F(HeroDiscoveryTest, HandCopiedPackagesGetTheirChampion) {
  ASSERT_TRUE(test_packages::MakeZip(Skin("ahri.zip"), PackageEntries("DATA", "Ahri")));
  ASSERT_TRUE(test_packages::MakeZip(Skin("annie.zip"), PackageEntries("Game/DATA", "annie")));
  ASSERT_TRUE(test_packages::MakeZip(Skin("unknown.zip"), PackageEntries("DATA", "Kindred")));
  ASSERT_TRUE(test_packages::MakeZip(Skin("layout.zip"), {{"Stuff/x.dds", "x"}}));
  ASSERT_TRUE(test_support::WriteBytes(Skin("broken.zip"), "PK not really"));
  // Recorded by an import of a hero the table did not know, even with an
  // empty value: left as it is.
  ASSERT_TRUE(test_packages::MakeZip(Skin("recorded.zip"), PackageEntries("DATA", "Kindred")));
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

// A record describes the file it was found in. The player deletes 皮肤.zip
// (阿狸) and copies another 皮肤.zip holding only Zed's files into Skins, or
// overwrites it by hand: the record of the old file does not pass for the
// new one's. A record of an older version, which kept no identity, stands
// where the contents agree with it.
struct Replacement : test_support::NamedCase {
  bool olderRecord;     // written without the file's identity
  bool deleteFirst;     // deleted, then copied in; else written over in place
  const char* newHero;  // the folder of the package there now
  const char* expected;
};

class HeroRecordTest : public HeroDiscoveryTest, public testing::WithParamInterface<Replacement> {};

TEST_P(HeroRecordTest, FollowsThePackageFileThereNow) {
  const Replacement& c = GetParam();
  const std::string path = Skin("皮肤.zip");
  ASSERT_TRUE(test_packages::MakeZip(path, PackageEntries("DATA", "Ahri")));
  if (c.olderRecord) {
    ASSERT_TRUE(settings::Write(settings::HeroNameFile(), "皮肤.zip", settings::kKey, "九尾妖狐 - 阿狸"));
  } else {
    ASSERT_TRUE(hero_record::Write(game(), "皮肤.zip", "九尾妖狐 - 阿狸"));
  }
  Sleep(50);  // a later copy, past the file system's clock step
  if (c.deleteFirst) {
    ASSERT_TRUE(DeleteFileA(path.c_str()));
  }
  ASSERT_TRUE(test_packages::MakeZip(path, PackageEntries("DATA", c.newHero)));
  hero_discovery::FindMissing(game(), game_paths::ListedPackages(game()));
  EXPECT_EQ(HeroOf("皮肤.zip"), c.expected);
  // Once found, it is not looked for again.
  EXPECT_EQ(hero_discovery::FindMissing(game(), game_paths::ListedPackages(game())), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeroRecordTest,
    testing::Values(Replacement{{"DeletedThenAnotherCopiedIn"}, false, true, "Zed", "影流之主 - 劫"},
                    Replacement{{"WrittenOverByHand"}, false, false, "Zed", "影流之主 - 劫"},
                    Replacement{{"ReplacedByAHeroTheTableDoesNotKnow"}, false, true, "Kindred", "<none>"},
                    Replacement{{"SameHeroAgain"}, false, true, "Ahri", "九尾妖狐 - 阿狸"},
                    Replacement{{"OlderRecordOfAnotherFile"}, true, true, "Zed", "影流之主 - 劫"},
                    Replacement{{"OlderRecordTheContentsAgreeWith"}, true, false, "Ahri", "九尾妖狐 - 阿狸"}),
    test_support::CaseName());

}  // namespace
