// The program while the game runs, with a stand-in game: a small program
// copied into the game's Game folder as "League of Legends.exe" that holds
// chosen packages open with no sharing, as the game holds its archives.
// What the game blocks is kept for after it and finished once it ends; the
// status panel says whether it runs; the tray's "切换皮肤" switches a hero's
// skin in one click.
#include <gtest/gtest.h>

#include <memory>

#include "app/command_ids.h"
#include "tests/driver/program_driver.h"
#include "tests/packages/zip_maker.h"
#include "tests/support/stand_in_game.h"

namespace {

using driver::Program;
using driver::Sandbox;
using test_support::FileExists;
using test_support::ReadBytes;
using test_support::StandInGame;

class RunningGameTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
    for (const char* name : {"a.zip", "b.zip", "c.zip"}) sandbox_.AddPackageFile(name, std::string("PK ") + name);
    ASSERT_TRUE(test_support::WriteBytes(
        sandbox_.MountListPath(), std::string(driver::kDefaultMountList) + "Skins\\a.zip\r\nSkins\\b.zip\r\nSkins\\c.zip"));
    // Copied where the game's program lies, once the game folder is there.
    game_ = std::make_unique<StandInGame>(sandbox_.GamePath("Game\\" + std::string(StandInGame::kGameProgram)));
  }
  void StartReady() {
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(program_.WaitReady());
  }
  std::string Skin(const std::string& name) { return sandbox_.GamePath("Game\\Skins\\" + name); }
  void CommandOn(const std::string& name, int command) {
    ASSERT_TRUE(program_.SelectRow(program_.RowOf(name)));
    program_.Command(command);
  }
  std::string Answer(int button) {
    auto box = program_.WaitMessageBox(15000);
    if (!box) return "<no box>";
    program_.Press(box->hwnd, button);
    return box->text;
  }
  bool WaitState(const std::string& name, const std::string& state) { return program_.WaitRowState(name, state); }
  bool WaitGameShown(bool running) {
    return driver::WaitFor([&] { return (program_.StatusText().rfind("游戏运行中", 0) == 0) == running; }, 15000);
  }
  std::string MountList() { return ReadBytes(sandbox_.MountListPath()); }

  Sandbox sandbox_;
  Program program_{sandbox_};
  std::unique_ptr<StandInGame> game_;
};

TEST_F(RunningGameTest, StatusPanelShowsTheGameRunningThenNot) {
  StartReady();
  EXPECT_TRUE(WaitGameShown(false));
  ASSERT_TRUE(game_->Start());
  EXPECT_TRUE(WaitGameShown(true));
  ASSERT_TRUE(game_->End());
  EXPECT_TRUE(WaitGameShown(false));
}

// 删除皮肤 and 全部删除 of packages the game holds: what can be done now is
// done, the rest waits with its row saying so, and is finished once the
// game has ended.
TEST_F(RunningGameTest, BlockedDeletesFinishAfterTheGame) {
  ASSERT_TRUE(game_->Start({Skin("a.zip"), Skin("c.zip")}));
  StartReady();
  ASSERT_TRUE(WaitGameShown(true));
  CommandOn("a.zip", cmd::kDelete);
  EXPECT_EQ(Answer(IDYES), "是否删除此皮肤？");
  std::string told = Answer(IDOK);
  EXPECT_NE(told.find("游戏结束后将自动完成"), std::string::npos) << told;
  EXPECT_TRUE(WaitState("a.zip", "待删除"));

  program_.Command(cmd::kDeleteAll);
  told = Answer(IDOK);
  EXPECT_NE(told.find("游戏结束后将自动完成"), std::string::npos) << told;
  EXPECT_TRUE(WaitState("c.zip", "待删除"));
  EXPECT_FALSE(FileExists(Skin("b.zip")));  // not held: removed now
  EXPECT_TRUE(FileExists(Skin("a.zip")));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip\r\nSkins\\c.zip\r\n");

  ASSERT_TRUE(game_->End());
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 0; }, 20000));
  EXPECT_FALSE(FileExists(Skin("a.zip")));
  EXPECT_FALSE(FileExists(Skin("c.zip")));
  EXPECT_EQ(MountList().find("Skins\\"), std::string::npos);
  EXPECT_TRUE(program_.MessageBoxes().empty());
}

// "移至DATA" meeting a game file the game holds: nothing of Game\DATA
// changes meanwhile, the row says it waits, and the move is done after.
TEST_F(RunningGameTest, BlockedMoveToDataFinishesAfterTheGame) {
  const std::string held = sandbox_.GamePath("Game\\DATA\\Characters\\Ahri\\Ahri.dds");
  ASSERT_TRUE(test_support::WriteBytes(held, "the game's own"));
  ASSERT_TRUE(test_packages::MakeZip(Skin("a.zip"), {{"DATA/Characters/Ahri/Ahri.dds", "the package's"},
                                                    {"DATA/Characters/Ahri/more.dds", "more"}}));
  ASSERT_TRUE(game_->Start({held}));
  StartReady();
  ASSERT_TRUE(WaitGameShown(true));
  CommandOn("a.zip", cmd::kMoveToData);
  EXPECT_NE(Answer(IDOK).find("游戏结束后将自动完成"), std::string::npos);
  EXPECT_TRUE(WaitState("a.zip", "待移至DATA"));
  EXPECT_FALSE(FileExists(sandbox_.GamePath("Game\\DATA\\Characters\\Ahri\\more.dds")));

  ASSERT_TRUE(game_->End());
  EXPECT_TRUE(WaitState("a.zip", "挂载"));
  EXPECT_EQ(ReadBytes(held), "the package's");
  EXPECT_EQ(ReadBytes(sandbox_.GamePath("Game\\DATA\\Characters\\Ahri\\more.dds")), "more");
}

// A job kept for after the game survives the program being killed, and
// "取消待办" drops one: its package stays.
TEST_F(RunningGameTest, KeptJobsSurviveAKillAndCanBeCancelled) {
  ASSERT_TRUE(game_->Start({Skin("a.zip"), Skin("b.zip")}));
  StartReady();
  ASSERT_TRUE(WaitGameShown(true));
  for (const char* name : {"a.zip", "b.zip"}) {
    CommandOn(name, cmd::kDelete);
    EXPECT_EQ(Answer(IDYES), "是否删除此皮肤？");
    EXPECT_NE(Answer(IDOK).find("游戏结束后将自动完成"), std::string::npos);
    EXPECT_TRUE(WaitState(name, "待删除"));
  }
  program_.Kill();
  StartReady();
  EXPECT_TRUE(WaitState("a.zip", "待删除"));
  EXPECT_TRUE(WaitState("b.zip", "待删除"));
  CommandOn("b.zip", cmd::kCancelPending);
  EXPECT_TRUE(WaitState("b.zip", "挂载"));

  ASSERT_TRUE(game_->End());
  ASSERT_TRUE(driver::WaitFor([&] { return program_.RowOf("a.zip") == -1; }, 20000));
  EXPECT_FALSE(FileExists(Skin("a.zip")));
  EXPECT_TRUE(FileExists(Skin("b.zip")));
  EXPECT_NE(MountList().find("Skins\\b.zip"), std::string::npos);
}

// A change of the mount list works at once; while the game runs, its box
// says when the game sees it.
TEST_F(RunningGameTest, MountChangesDuringAGameSayWhenTheyApply) {
  ASSERT_TRUE(game_->Start());
  StartReady();
  ASSERT_TRUE(WaitGameShown(true));
  CommandOn("a.zip", cmd::kPause);
  EXPECT_EQ(Answer(IDOK), "暂停成功！\r\n下次启动游戏时生效。");
  EXPECT_TRUE(WaitState("a.zip", "未挂载"));
}

// 菜单 (the tray menu) → 切换皮肤 → a hero → one of its packages: that one is
// mounted and the hero's others paused, in one write of the list.
TEST_F(RunningGameTest, TraySwitchMountsTheChosenPackageAndPausesTheOthers) {
  for (const char* name : {"a.zip", "b.zip", "c.zip"}) {
    WritePrivateProfileStringA(name, "值", "九尾妖狐 - 阿狸", sandbox_.HeroNamePath().c_str());
  }
  StartReady();
  // The tray menu is made when it opens: open it, close it, and choose as
  // its items are numbered (the hero's packages in order, then 全部暂停).
  program_.TrayMouse(WM_RBUTTONDOWN);
  ASSERT_NE(program_.WaitPopupMenu(), nullptr);
  program_.CloseMenus();
  program_.Command(cmd::kFirstSwitch + 1);  // b.zip
  EXPECT_TRUE(WaitState("a.zip", "未挂载"));
  EXPECT_TRUE(WaitState("b.zip", "挂载"));
  EXPECT_TRUE(WaitState("c.zip", "未挂载"));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\b.zip\r\n");

  program_.TrayMouse(WM_RBUTTONDOWN);
  ASSERT_NE(program_.WaitPopupMenu(), nullptr);
  program_.CloseMenus();
  program_.Command(cmd::kFirstSwitch + 3);  // 全部暂停
  EXPECT_TRUE(WaitState("b.zip", "未挂载"));
  EXPECT_EQ(MountList().find("Skins\\"), std::string::npos);
}

}  // namespace
