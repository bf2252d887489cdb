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

// A refused copy whose box is still open must not keep refusing: once the
// running copy has ended, the next start runs.
TEST_F(SingleInstanceTest, RefusedCopyWithItsBoxOpenDoesNotRefuseLaterStarts) {
  Program first(sandbox_);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(first.WaitReady());
  Program refused(sandbox_);
  ASSERT_TRUE(refused.Start());
  auto box = refused.WaitMessageBox(10000);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "软件禁止重复运行");
  first.Kill();

  Program third(sandbox_);
  ASSERT_TRUE(third.Start());
  EXPECT_TRUE(third.WaitReady());
  EXPECT_TRUE(third.MessageBoxes().empty());
  refused.Press(box->hwnd, IDOK);
}

// A copy started by a restart waits for the copy that restarted it to end
// before it checks for a running one: on a loaded machine the old copy may
// still be ending. Here the "old copy" is a program still running when the
// new one starts, named on its command line as the restart names it.
TEST_F(SingleInstanceTest, RestartedCopyWaitsForTheOldOneToEnd) {
  Program old(sandbox_);
  ASSERT_TRUE(old.Start());
  ASSERT_TRUE(old.WaitReady());
  FILETIME created, exited, kernel, user;
  ASSERT_TRUE(GetProcessTimes(old.Process(), &created, &exited, &kernel, &user));
  unsigned long long time = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  Program restarted(sandbox_);
  ASSERT_TRUE(restarted.StartWith("--wait-for " + std::to_string(old.ProcessId()) + ":" + std::to_string(time)));
  Sleep(1500);
  EXPECT_TRUE(restarted.MessageBoxes().empty()) << "the new copy did not wait";
  old.Kill();
  EXPECT_TRUE(restarted.WaitReady(20000));
  EXPECT_TRUE(restarted.MessageBoxes().empty());
}

}  // namespace
