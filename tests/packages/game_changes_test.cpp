// After a game update: the packages whose game files it changed are found,
// marked until their file changes or the player resumes them, and asked
// about in one question with the mounts the update took away.
#include "packages/game_changes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "base/mount_list.h"
#include "packages/lost_mounts.h"
#include "packages/mount_switch.h"
#include "packages/operation_queue.h"
#include "packages/package_commands.h"
#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

namespace {

using test_packages::PackageEntries;
using test_support::ReadBytes;
using test_support::WriteBytes;

constexpr const char* kAhriTexture = "Game\\DATA\\Characters\\Ahri\\Ahri.dds";

class GameChangesTest : public test_packages::PackageTest {
 protected:
  void SetUp() override {
    // 阿狸.zip covers the game's Ahri.dds; 粒子.zip a file the update leaves
    // alone; 暂停.zip covers Ahri.dds too, but is not mounted.
    auto ahri = PackageEntries("DATA", "Ahri");
    ahri.push_back({"DATA/Characters/Ahri/Ahri.dds", "the skin's texture"});
    ASSERT_TRUE(test_packages::MakeZip(Skin("阿狸.zip"), ahri));
    ASSERT_TRUE(test_packages::MakeZip(Skin("粒子.zip"), {{"DATA/Particles/x.troybin", "the skin's particle"}}));
    ASSERT_TRUE(test_packages::MakeZip(Skin("暂停.zip"), ahri));
    mount_list::SetRecordFile(lost_mounts::RecordFile());
    Mount("Aatrox.zip\r\nYasuo.zip\r\nSkins\\阿狸.zip\r\nSkins\\粒子.zip");
    // The first look keeps the record: nothing is new then.
    EXPECT_FALSE(game_changes::Look(game()));
    ASSERT_FALSE(game_changes::NextQuestion(game()).has_value());
  }
  void Mount(const std::string& list) {
    ASSERT_TRUE(mount_list::Edit(game(), [&](const std::string&) { return list; }));
  }
  // The update: later than the file system's clock step.
  void Update() {
    Sleep(50);
    ASSERT_TRUE(WriteBytes(Game(kAhriTexture), "the new version's texture"));
  }
  std::vector<std::string> Marked() {
    std::vector<std::string> names;
    for (const update_marks::Mark& mark : game_changes::CurrentMarks(game())) names.push_back(mark.package);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(GameChangesTest, AnUpdateMarksThePackagesItTouchedAndAsksAboutTheMountedOnes) {
  Update();
  EXPECT_TRUE(game_changes::Look(game()));
  EXPECT_EQ(Marked(), (std::vector<std::string>{"阿狸.zip", "暂停.zip"}));
  std::optional<packages::GameChangeQuestion> question = game_changes::NextQuestion(game());
  ASSERT_TRUE(question.has_value());
  EXPECT_EQ(question->lost, std::vector<std::string>{});
  ASSERT_EQ(question->affected.size(), 1u);
  EXPECT_EQ(question->affected[0].first, "阿狸.zip");
  EXPECT_EQ(question->text,
            "游戏更新改动了以下 1 个皮肤包覆盖的文件，它们可能显示异常或导致游戏出错：\r\n\r\n阿狸.zip（九尾妖狐 - 阿狸）"
            "\r\n\r\n是否暂停它们？（皮肤作者更新后可再恢复）");
  // Asked once.
  EXPECT_FALSE(game_changes::NextQuestion(game()).has_value());

  game_changes::Answer(ui_, game(), *question, true);
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\粒子.zip\r\n");
  // Still marked while paused; resumed, it is not.
  EXPECT_EQ(Marked(), (std::vector<std::string>{"阿狸.zip", "暂停.zip"}));
  mount_switch::Resume(ui_, "阿狸.zip");
  EXPECT_EQ(Marked(), (std::vector<std::string>{"暂停.zip"}));
}

// The update also rewrote the list, as the game's repair does: one question
// for both; 是 mounts again what it took away but for what it touched.
struct Answered : test_support::NamedCase {
  bool yes;
  const char* list;  // after the answer
};

class GameChangesAnswerTest : public GameChangesTest, public testing::WithParamInterface<Answered> {};

TEST_P(GameChangesAnswerTest, OneQuestionForMountsTakenAwayAndFilesChanged) {
  Update();
  ASSERT_TRUE(WriteBytes(MountList(), "Aatrox.zip\r\nYasuo.zip\r\n"));  // the repair's list
  package_commands::Startup(ui_);
  operation_queue::WaitIdle();
  ASSERT_EQ(ui_.gameChanges().size(), 1u);
  const packages::GameChangeQuestion question = ui_.gameChanges()[0];
  EXPECT_EQ(question.lost, (std::vector<std::string>{"阿狸.zip", "粒子.zip"}));
  EXPECT_EQ(question.text,
            "挂载列表被改动过（可能是游戏更新或修复），以下 2 个皮肤已不再挂载：\r\n\r\n阿狸.zip\r\n粒子.zip\r\n\r\n"
            "游戏更新改动了以下 1 个皮肤包覆盖的文件，它们可能显示异常或导致游戏出错：\r\n\r\n阿狸.zip（九尾妖狐 - 阿狸）"
            "\r\n\r\n是否重新挂载其余的皮肤，并暂停这 1 个？（皮肤作者更新后可再恢复）");
  package_commands::AnswerGameChanges(ui_, question, GetParam().yes);
  operation_queue::WaitIdle();
  EXPECT_EQ(ReadBytes(MountList()), GetParam().list);
  // Neither the lost mounts nor the touched package is asked about again.
  EXPECT_FALSE(game_changes::NextQuestion(game()).has_value());
}

INSTANTIATE_TEST_SUITE_P(Answers, GameChangesAnswerTest,
                         testing::Values(Answered{{"Yes"}, true, "Aatrox.zip\r\nYasuo.zip\r\nSkins\\粒子.zip"},
                                         Answered{{"No"}, false, "Aatrox.zip\r\nYasuo.zip\r\n"}),
                         test_support::CaseName());

// A mark describes the file it was made for: a package updated by its author
// (another file under its name) is no longer marked. The program's own
// changes (a "移至DATA") are never taken for an update. A champion's folder
// that gained files touches that champion's packages.
TEST_F(GameChangesTest, MarksFollowThePackageFileAndOnlyTheGamesOwnChanges) {
  Update();
  ASSERT_TRUE(game_changes::Look(game()));
  Sleep(50);
  auto ahri = PackageEntries("DATA", "Ahri", "the author's new version");
  ASSERT_TRUE(test_packages::MakeZip(Skin("阿狸.zip"), ahri));
  EXPECT_EQ(Marked(), std::vector<std::string>{"暂停.zip"});

  ASSERT_TRUE(test_packages::MakeZip(Skin("数据.zip"), {{"DATA/Particles/x.troybin", "moved into DATA"}}));
  package_commands::MoveToData(ui_, "数据.zip");
  operation_queue::WaitIdle();
  EXPECT_EQ(ReadBytes(Game("Game\\DATA\\Particles\\x.troybin")), "moved into DATA");
  EXPECT_FALSE(game_changes::Look(game()));

  Sleep(50);
  ASSERT_TRUE(WriteBytes(Game("Game\\DATA\\Characters\\Ahri\\new_in_this_version.bin"), "new"));
  ASSERT_TRUE(game_changes::Look(game()));
  EXPECT_EQ(Marked(), (std::vector<std::string>{"阿狸.zip", "暂停.zip"}));
  for (const update_marks::Mark& mark : game_changes::CurrentMarks(game())) {
    if (mark.package == "阿狸.zip") {
      EXPECT_TRUE(mark.heroFolderChanged);
    }
  }
}

}  // namespace
