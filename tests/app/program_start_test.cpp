// The real program started under Wine: its start sequence, hiding, showing,
// the refusal to run from the temporary folder, and its exit.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "base/version.h"
#include "tests/driver/program_driver.h"

namespace {

using driver::Program;
using driver::Sandbox;
using test_support::FileExists;
using test_support::FolderExists;

class ProgramStartTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
  }
  Sandbox sandbox_;
};

TEST_F(ProgramStartTest, ShowsCaptionStatusAndSizeThenBecomesUsable) {
  Program program(sandbox_);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitReady());
  EXPECT_EQ(program.Caption(), "木棉皮肤挂载器 V" + std::string(product::kVersion));
  EXPECT_TRUE(program.Visible());
  EXPECT_EQ(program.StatusText(), "公告:");
  EXPECT_EQ(program.WindowSize().cy, 290);
  EXPECT_TRUE(program.MenuChecked(cmd::kShowHide));
  EXPECT_TRUE(program.MessageBoxes().empty());
}

TEST_F(ProgramStartTest, ExitEndsWithCodeZero) {
  Program program(sandbox_);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitReady());
  program.Command(cmd::kExit);
  DWORD code = 1;
  ASSERT_TRUE(program.WaitExit(10000, &code));
  EXPECT_EQ(code, 0u);
}

TEST_F(ProgramStartTest, CloseHidesAndShowHideBringsItBack) {
  Program program(sandbox_);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitReady());

  program.PostToMain(WM_CLOSE);
  ASSERT_TRUE(driver::WaitFor([&] { return !program.Visible(); }, 5000));
  EXPECT_FALSE(program.MenuChecked(cmd::kShowHide));
  EXPECT_TRUE(program.Running());

  program.Command(cmd::kShowHide);
  ASSERT_TRUE(driver::WaitFor([&] { return program.Visible(); }, 5000));
  EXPECT_TRUE(program.MenuChecked(cmd::kShowHide));

  program.Command(cmd::kShowHide);
  ASSERT_TRUE(driver::WaitFor([&] { return !program.Visible(); }, 5000));
  EXPECT_FALSE(program.MenuChecked(cmd::kShowHide));
}

TEST_F(ProgramStartTest, MaximisedWindowGoesBackToNormal) {
  Program program(sandbox_);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitReady());
  SIZE before = program.WindowSize();
  ShowWindowAsync(program.MainWindow(), SW_MAXIMIZE);
  Sleep(300);
  ASSERT_TRUE(driver::WaitFor([&] { return !program.Zoomed(); }, 5000));
  EXPECT_EQ(program.WindowSize().cx, before.cx);
  EXPECT_EQ(program.WindowSize().cy, before.cy);
}

TEST_F(ProgramStartTest, FirstStartOfAVersionOpensNewFeaturesOnce) {
  sandbox_.WriteSetting("版本", "");
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.ProgramPath("新版特性.txt"), "新版特性"));
  driver::ShellRecorder shell(sandbox_.Root() + "\\shell.log");
  {
    Program program(sandbox_);
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitReady());
    ASSERT_TRUE(shell.WaitOpened(1));
    EXPECT_EQ(sandbox_.ReadSetting("版本"), product::kVersion);
    program.Command(cmd::kExit);
    ASSERT_TRUE(program.WaitExit(10000));
  }
  auto opened = shell.Opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("新版特性.txt"), std::string::npos) << opened[0];
  {
    Program program(sandbox_);
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitReady());
    Sleep(500);
    program.Command(cmd::kExit);
    ASSERT_TRUE(program.WaitExit(10000));
  }
  EXPECT_EQ(shell.Opened().size(), 1u);
}

TEST_F(ProgramStartTest, OlderVersionSettingIsReplacedAndMissingNotesStaySilent) {
  sandbox_.WriteSetting("版本", "2.6.0");
  driver::ShellRecorder shell(sandbox_.Root() + "\\shell.log");
  Program program(sandbox_);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitReady());
  EXPECT_EQ(sandbox_.ReadSetting("版本"), product::kVersion);
  Sleep(500);
  EXPECT_TRUE(shell.Opened().empty());
  EXPECT_TRUE(program.MessageBoxes().empty());
}

TEST_F(ProgramStartTest, CreatesMissingConfigFolder) {
  test_support::RemoveTree(sandbox_.ProgramPath("Config"));
  Program program(sandbox_);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitMainWindow());
  ASSERT_TRUE(driver::WaitFor([&] { return FolderExists(sandbox_.ProgramPath("Config")); }, 5000));
}

TEST_F(ProgramStartTest, RemovesTemporaryListLeftByAKilledWrite) {
  std::string stray = sandbox_.GamePath("Game\\ClientZips.txt.writing");
  ASSERT_TRUE(test_support::WriteBytes(stray, "half"));
  Program program(sandbox_);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitReady());
  EXPECT_FALSE(FileExists(stray));
  EXPECT_EQ(test_support::ReadBytes(sandbox_.MountListPath()), driver::kDefaultMountList);
}

// A program unpacked by an archive viewer runs below the temporary folder.
TEST(ProgramLocationTest, RefusesToRunFromTheTemporaryFolder) {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  Sandbox sandbox(temp);
  sandbox.LayOutGame();
  sandbox.ConfigureProgram();
  Program program(sandbox);
  ASSERT_TRUE(program.Start());
  auto box = program.WaitMessageBox(10000);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "信息：");
  EXPECT_EQ(box->text, "请不要在压缩包内运行！");
  EXPECT_TRUE(box->hasOk);
  EXPECT_FALSE(box->hasYes);
  EXPECT_TRUE(box->errorIcon);
  ASSERT_TRUE(program.Press(box->hwnd, IDOK));
  DWORD code = 1;
  ASSERT_TRUE(program.WaitExit(10000, &code));
  EXPECT_EQ(code, 0u);
}

}  // namespace
