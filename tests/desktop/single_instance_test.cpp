// Only one copy runs: a second start is refused and the first is untouched.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "tests/driver/program_driver.h"

namespace {

using driver::Program;
using driver::Sandbox;

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
  }
  Sandbox sandbox_;
};

TEST_F(SingleInstanceTest, SecondCopyIsRefusedAndFirstKeepsItsState) {
  Program first(sandbox_);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(first.WaitReady());
  first.PostToMain(WM_CLOSE);
  ASSERT_TRUE(driver::WaitFor([&] { return !first.Visible(); }, 5000));

  Program second(sandbox_);
  ASSERT_TRUE(second.Start());
  auto box = second.WaitMessageBox(10000);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "友情提醒:");
  EXPECT_EQ(box->text, "软件禁止重复运行");
  EXPECT_TRUE(box->hasOk);
  EXPECT_FALSE(box->hasCancel);
  EXPECT_TRUE(box->errorIcon);
  ASSERT_TRUE(second.Press(box->hwnd, IDOK));
  EXPECT_EQ(second.ExitCodeWithin(10000), 0u);

  EXPECT_TRUE(first.Running());
  EXPECT_FALSE(first.Visible());
  EXPECT_TRUE(first.TrayIconPresent());
}

TEST_F(SingleInstanceTest, NewStartRunsAfterTheFirstCopyEnded) {
  {
    Program first(sandbox_);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.WaitReady());
    first.Kill();
  }
  Program again(sandbox_);
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.WaitReady());
  EXPECT_TRUE(again.MessageBoxes().empty());
}

}  // namespace
