// Mounts the game took away: found by comparing the list with what the
// program last wrote, put back after the game's lines, or let go.
#include "packages/lost_mounts.h"

#include <gtest/gtest.h>

#include "base/mount_list.h"
#include "packages/package_import.h"
#include "tests/packages/package_fixture.h"

namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;

class LostMountsTest : public test_packages::PackageTest {
 protected:
  void SetUp() override {
    mount_list::SetRecordFile(lost_mounts::RecordFile());
    for (const char* name : {"a.zip", "b.zip"}) ASSERT_TRUE(WriteBytes(Skin(name), "PK"));
    ASSERT_TRUE(package_import::MountPackages(game(), {"a.zip", "b.zip"}));
  }
  void TearDown() override { mount_list::SetRecordFile({}); }
};

TEST_F(LostMountsTest, ListTheGameRewroteIsFoundAndPutBack) {
  EXPECT_EQ(lost_mounts::Find(game()), std::vector<std::string>{});
  // The game's repair writes its own lines only.
  ASSERT_TRUE(WriteBytes(MountList(), "Aatrox.zip\r\nYasuo.zip\r\nZed.zip"));
  // An archive that is gone is not offered back.
  DeleteFileA(Skin("b.zip").c_str());
  EXPECT_EQ(lost_mounts::Find(game()), std::vector<std::string>{"a.zip"});
  lost_mounts::Remount(ui_, {"a.zip"});
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nZed.zip\r\nSkins\\a.zip");
  EXPECT_EQ(lost_mounts::Find(game()), std::vector<std::string>{});
}

TEST_F(LostMountsTest, ForgottenMountsAreNotOfferedAgain) {
  ASSERT_TRUE(WriteBytes(MountList(), "Aatrox.zip\r\n"));
  EXPECT_EQ(lost_mounts::Find(game()).size(), 2u);
  lost_mounts::Forget({"a.zip", "b.zip"});
  EXPECT_EQ(lost_mounts::Find(game()), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\n");
}

// A pause is the program's own change, not one the game made.
TEST_F(LostMountsTest, TheProgramsOwnRemovalsAreNotLost) {
  mount_list::Edit(game(), [](const std::string& loaded) { return mount_list::RemoveMountLine(loaded, "a.zip"); });
  EXPECT_EQ(lost_mounts::Find(game()), std::vector<std::string>{});
}

// The question names what it offers back and blames nobody.
TEST_F(LostMountsTest, QuestionNamesThePackages) {
  EXPECT_EQ(lost_mounts::Question({"a.zip", "东方.zip"}),
            "挂载列表被改动过（可能是游戏更新或修复），以下 2 个皮肤已不再挂载：\r\n\r\na.zip\r\n东方.zip\r\n\r\n"
            "是否重新挂载？");
}

}  // namespace
