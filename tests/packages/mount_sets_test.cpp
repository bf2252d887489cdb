// Mount sets: saved from what is mounted, switched to in one write of the
// list with the game's own lines left alone, and what is missing named.
#include "packages/mount_sets.h"

#include <gtest/gtest.h>

#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

namespace {

using test_packages::Shown;
using test_support::ReadBytes;
using test_support::WriteBytes;

class MountSetsTest : public test_packages::PackageTest {
 protected:
  void SetUp() override {
    for (const char* name : {"a.zip", "b.zip", "c.zip"}) ASSERT_TRUE(WriteBytes(Skin(name), "PK"));
  }
};

TEST_F(MountSetsTest, SavesWhatIsMountedAndSwitchesBackToIt) {
  ASSERT_TRUE(WriteBytes(MountList(), "Aatrox.zip\r\nSkins\\a.zip\r\nYasuo.zip\r\nSkins\\b.zip\r\nSkins\\gone.zip"));
  mount_sets::Save(ui_, "团战");
  EXPECT_EQ(mount_sets::Names(), std::vector<std::string>{"团战"});
  // A line for an archive that is gone is not part of the set.
  EXPECT_EQ(mount_sets::PackagesOf("团战"), (std::vector<std::string>{"a.zip", "b.zip"}));

  ASSERT_TRUE(WriteBytes(MountList(), "Aatrox.zip\r\nSkins\\c.zip\r\nYasuo.zip"));
  mount_sets::Apply(ui_, "团战");
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\nSkins\\b.zip");
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ui_.statuses().back(), mount_sets::AppliedStatus("团战"));
}

TEST_F(MountSetsTest, SetWithAMissingPackageMountsTheRestAndSaysWhichWasMissing) {
  ASSERT_TRUE(WriteBytes(MountList(), "Aatrox.zip\r\nSkins\\a.zip\r\nSkins\\b.zip"));
  mount_sets::Save(ui_, "s");
  DeleteFileA(Skin("b.zip").c_str());
  ASSERT_TRUE(WriteBytes(MountList(), "Aatrox.zip\r\n"));
  mount_sets::Apply(ui_, "s");
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nSkins\\a.zip");
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{mount_sets::MissingMessage("s", {"b.zip"}), packages::kErrorBox}}));
}

TEST_F(MountSetsTest, RemovedSetIsGoneAndTheOthersStay) {
  ASSERT_TRUE(WriteBytes(MountList(), "Skins\\a.zip"));
  mount_sets::Save(ui_, "一");
  mount_sets::Save(ui_, "二");
  mount_sets::Remove(ui_, "一");
  EXPECT_EQ(mount_sets::Names(), std::vector<std::string>{"二"});
}

TEST_F(MountSetsTest, ListThatCannotBeWrittenFailsTheSwitch) {
  ASSERT_TRUE(WriteBytes(MountList(), "Skins\\a.zip"));
  mount_sets::Save(ui_, "s");
  ASSERT_TRUE(WriteBytes(MountList(), "Skins\\c.zip"));
  SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_READONLY);
  mount_sets::Apply(ui_, "s");
  SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(mount_sets::kFailed), packages::kErrorBox}}));
  EXPECT_EQ(ReadBytes(MountList()), "Skins\\c.zip");
}

struct NameCase : test_support::NamedCase {
  const char* text;
  bool allowed;
};

class SetNames : public testing::TestWithParam<NameCase> {};

TEST_P(SetNames, AreCheckedBeforeSaving) {
  EXPECT_EQ(mount_sets::NameProblem(GetParam().text).empty(), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetNames,
                         testing::Values(NameCase{{"Chinese"}, "排位 常用", true}, NameCase{{"Empty"}, "", false},
                                         NameCase{{"Spaces"}, "   ", false},
                                         NameCase{{"Bracket"}, "a]b", false}, NameCase{{"Equals"}, "a=b", false},
                                         NameCase{{"TooLong"}, "一二三四五六七八九十一二三四五六七八九十一", false}),
                         test_support::CaseName());

// "|" joins a set's packages, and 116 GBK characters end in that byte: a
// name holding one (東, 億, 質, 觸) stays whole. Names are checked the same
// way: 揮 ends in "]", yet a name holding it is a good name.
TEST_F(MountSetsTest, SeparatorAndForbiddenBytesCountOnlyAsCharacters) {
  EXPECT_EQ(mount_sets::SplitPackages("東方.zip|億.zip||觸.zip|"),
            (std::vector<std::string>{"東方.zip", "億.zip", "觸.zip"}));
  ASSERT_TRUE(WriteBytes(Skin("東方.zip"), "PK"));
  ASSERT_TRUE(WriteBytes(Skin("質感.zip"), "PK"));
  ASSERT_TRUE(WriteBytes(MountList(), "Skins\\東方.zip\r\nSkins\\質感.zip\r\nSkins\\a.zip"));
  mount_sets::Save(ui_, "揮沒嶽");
  EXPECT_EQ(mount_sets::PackagesOf("揮沒嶽"), (std::vector<std::string>{"東方.zip", "質感.zip", "a.zip"}));
  for (const char* good : {"揮", "沒有", "嶽"}) EXPECT_EQ(mount_sets::NameProblem(good), "") << good;
  for (const char* bad : {"a[b", "a]", "x=y"}) EXPECT_NE(mount_sets::NameProblem(bad), "") << bad;
}

// Sections are found without letter case: a set saved as "abc" replaces
// "ABC" (the dialog asks first) and is shown under the new spelling.
TEST_F(MountSetsTest, NamesDifferingOnlyInCaseAreOneSet) {
  EXPECT_TRUE(mount_sets::SameName("ABC", " abc "));
  EXPECT_FALSE(mount_sets::SameName("ABC", "abd"));
  EXPECT_FALSE(mount_sets::SameName("東", "東a"));
  ASSERT_TRUE(WriteBytes(MountList(), "Skins\\a.zip"));
  mount_sets::Save(ui_, "ABC");
  ASSERT_TRUE(WriteBytes(MountList(), "Skins\\b.zip"));
  mount_sets::Save(ui_, "abc");
  EXPECT_EQ(mount_sets::Names(), std::vector<std::string>{"abc"});
  EXPECT_EQ(mount_sets::PackagesOf("abc"), std::vector<std::string>{"b.zip"});
}

// The packages of a set in a chain of conflicts (a-b, b-c): a Yes leaves
// out b alone, as the question says, and mounts a and c.
TEST_F(MountSetsTest, YesToAChainMountsEveryPackageThatConflictsWithNothingKept) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(test_packages::MakeZip(Skin(std::string(1, static_cast<char>('a' + i)) + ".zip"),
                                       test_packages::ChainedPackageEntries(i)));
  }
  ASSERT_TRUE(WriteBytes(MountList(), "Aatrox.zip\r\nSkins\\a.zip\r\nSkins\\b.zip\r\nSkins\\c.zip"));
  mount_sets::Save(ui_, "链");
  ASSERT_TRUE(WriteBytes(MountList(), "Aatrox.zip\r\n"));
  mount_sets::Apply(ui_, "链");
  ASSERT_EQ(ui_.conflicts().size(), 1u);
  const packages::ConflictQuestion question = ui_.conflicts()[0];
  EXPECT_EQ(question.mountedSameHero, std::vector<std::string>{"b.zip"});
  package_import::ConflictAnswers yes{question.mountedSameHero};
  mount_sets::Apply(ui_, "链", &yes);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nSkins\\a.zip\r\nSkins\\c.zip");
}

}  // namespace
