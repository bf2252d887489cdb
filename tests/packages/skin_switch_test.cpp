// The one-click switch from the tray: the list after a switch or "全部暂停"
// (read from the file and as the rows show it), what the player is told, and
// the "切换皮肤" menu in the order of the user's locale.
#include "packages/skin_switch.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "base/mount_list.h"
#include "base/settings.h"
#include "packages/mount_switch.h"
#include "tests/packages/package_fixture.h"

namespace {

using skin_switch::MenuHero;
using skin_switch::Result;
using test_packages::Shown;
using test_support::ReadBytes;
using test_support::WriteBytes;

const char* const kAhri = "九尾妖狐 - 阿狸";
const char* const kYasuo = "疾风剑豪 - 亚索";

class SkinSwitchTest : public test_packages::PackageTest {
 protected:
  void SetUp() override {
    // Three of Ahri (one mounted), two of Yasuo (both mounted), one without
    // a known hero (mounted).
    for (auto [name, hero] : std::initializer_list<std::pair<const char*, const char*>>{
             {"阿狸-星守.zip", kAhri}, {"阿狸-原画.zip", kAhri}, {"Ahri KDA.zip", kAhri},
             {"亚索-西部.zip", kYasuo}, {"亚索-源计划.zip", kYasuo}, {"无名.zip", ""}}) {
      ASSERT_TRUE(WriteBytes(Skin(name), "PK"));
      if (*hero) settings::Write(settings::HeroNameFile(), name, settings::kKey, hero);
    }
    SetList("Aatrox.zip\r\nSkins\\阿狸-原画.zip\r\nYasuo.zip\r\nSkins\\亚索-西部.zip\r\nSkins\\亚索-源计划.zip\r\n"
            "Skins\\无名.zip\r\n");
  }
  void TearDown() override { SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_NORMAL); }
  void SetList(const std::string& text) { ASSERT_TRUE(WriteBytes(MountList(), text)); }
  // The packages the list mounts, as the rows show them.
  std::map<std::string, bool> Mounted() const {
    std::map<std::string, bool> rows;
    for (const skin_switch::Package& p : skin_switch::ReadPackages(game())) rows[p.name] = p.mounted;
    return rows;
  }
};

TEST_F(SkinSwitchTest, SwitchMountsTheChosenAndPausesTheHerosOthersInOneWrite) {
  skin_switch::Choose(ui_, "阿狸-星守.zip", false);
  EXPECT_EQ(ReadBytes(MountList()),
            "Aatrox.zip\r\nYasuo.zip\r\nSkins\\亚索-西部.zip\r\nSkins\\亚索-源计划.zip\r\nSkins\\无名.zip\r\n"
            "Skins\\阿狸-星守.zip");
  EXPECT_EQ(Mounted(), (std::map<std::string, bool>{{"阿狸-星守.zip", true}, {"阿狸-原画.zip", false},
                                                    {"Ahri KDA.zip", false}, {"亚索-西部.zip", true},
                                                    {"亚索-源计划.zip", true}, {"无名.zip", true}}));
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ui_.statuses(), std::vector<std::string>{"已切换到 阿狸-星守.zip"});
  EXPECT_EQ(ui_.refreshes(), 1);
  // The same choice again changes nothing and says so again.
  const std::string list = ReadBytes(MountList());
  skin_switch::Choose(ui_, "阿狸-星守.zip", true);
  EXPECT_EQ(ReadBytes(MountList()), list);
  EXPECT_EQ(ui_.statuses().back(), "已切换到 阿狸-星守.zip，下次启动游戏时生效");
}

// A hero with two mounted packages (a conflict) keeps only the chosen one.
TEST_F(SkinSwitchTest, SwitchEndsAConflict) {
  EXPECT_EQ(skin_switch::Switch(game(), "亚索-西部.zip"), Result::kSwitched);
  EXPECT_TRUE(Mounted()["亚索-西部.zip"]);
  EXPECT_FALSE(Mounted()["亚索-源计划.zip"]);
  EXPECT_TRUE(Mounted()["阿狸-原画.zip"]);
}

TEST_F(SkinSwitchTest, PauseAllPausesEveryPackageOfTheHero) {
  skin_switch::ChoosePauseAll(ui_, kYasuo, true);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nSkins\\阿狸-原画.zip\r\nYasuo.zip\r\nSkins\\无名.zip\r\n");
  EXPECT_EQ(ui_.statuses(), std::vector<std::string>{"已暂停疾风剑豪 - 亚索的全部皮肤，下次启动游戏时生效"});
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
}

// The list cannot be written (read-only, or held by a program): the player
// is told, and the list stays as it was, byte for byte.
TEST_F(SkinSwitchTest, ListThatCannotBeWrittenIsLeftAsItWas) {
  const std::string before = ReadBytes(MountList());
  SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_READONLY);
  skin_switch::Choose(ui_, "阿狸-星守.zip", false);
  skin_switch::ChoosePauseAll(ui_, kYasuo, false);
  SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE held = CreateFileA(MountList().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(skin_switch::Switch(game(), "阿狸-星守.zip"), Result::kListFailed);
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(MountList()), before);
  const Shown failed{std::string(skin_switch::kFailed), packages::kErrorBox};
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{failed, failed}));
  EXPECT_EQ(ui_.statuses(), std::vector<std::string>{});
}

TEST_F(SkinSwitchTest, PackageGoneSinceTheMenuWasBuiltAddsNoLine) {
  const std::string before = ReadBytes(MountList());
  DeleteFileA(Skin("阿狸-星守.zip").c_str());
  skin_switch::Choose(ui_, "阿狸-星守.zip", false);
  EXPECT_EQ(ReadBytes(MountList()), before);
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(mount_switch::kPackageMissing), packages::kErrorBox}}));
  EXPECT_EQ(skin_switch::Switch(game(), ""), Result::kPackageMissing);
}

// Heroes as the list shows them, two or more packages each, in the order of
// the user's locale: "Ahri KDA" before the Chinese names, and a capital
// letter among small ones by its letter, not by its byte.
TEST_F(SkinSwitchTest, MenuHoldsHeroesWithSeveralPackagesInTheLocalesOrder) {
  for (const char* name : {"b.zip", "C.zip", "a.zip"}) {
    ASSERT_TRUE(WriteBytes(Skin(name), "PK"));
    settings::Write(settings::HeroNameFile(), name, settings::kKey, "影流之主 - 劫");
  }
  std::vector<MenuHero> menu = skin_switch::Menu(game());
  ASSERT_EQ(menu.size(), 3u);
  std::vector<std::string> heroes;
  for (const MenuHero& hero : menu) heroes.push_back(hero.hero);
  auto before = [](const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_USER_DEFAULT, 0, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
  };
  EXPECT_TRUE(std::is_sorted(heroes.begin(), heroes.end(), before));
  for (const MenuHero& hero : menu) {
    if (hero.hero == "影流之主 - 劫") {
      EXPECT_EQ(hero.packages,
                (std::vector<skin_switch::MenuPackage>{{"a.zip", false}, {"b.zip", false}, {"C.zip", false}}));
    } else if (hero.hero == kAhri) {
      ASSERT_EQ(hero.packages.size(), 3u);
      EXPECT_EQ(hero.packages.front(), (skin_switch::MenuPackage{"Ahri KDA.zip", false}));
      int mounted = 0;
      for (const auto& p : hero.packages) mounted += p.mounted;
      EXPECT_EQ(mounted, 1);
    } else {
      EXPECT_EQ(hero.hero, kYasuo);
      EXPECT_EQ(hero.packages.size(), 2u);
    }
  }
}

}  // namespace
