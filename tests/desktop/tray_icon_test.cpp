// The tray icon of the real program: mouse buttons, re-adding, removal.
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "tests/driver/program_driver.h"

namespace {

using driver::Program;
using driver::Sandbox;

// Runs the real program in a sandbox and checks its tray icon by posting the message the shell
// would send and by asking the shell whether the icon is still there. The fixture starts the
// program and waits until its main window is usable before a test body runs. Posted messages
// return at once, so expected effects are polled, and a check that nothing happens sleeps first.
class TrayIconTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(program_.WaitReady());
  }
  Sandbox sandbox_;
  // Declared after the sandbox it refers to, so it is destroyed first: the process has to end
  // before its folder is removed.
  Program program_{sandbox_};
};

TEST_F(TrayIconTest, IconIsAddedAtStart) { EXPECT_TRUE(program_.TrayIconPresent()); }

TEST_F(TrayIconTest, LeftButtonShowsHiddenWindowCheckedAndInFront) {
  program_.PostToMain(WM_CLOSE);
  ASSERT_TRUE(driver::WaitFor([&] { return !program_.Visible(); }, 5000));
  ASSERT_FALSE(program_.MenuChecked(cmd::kShowHide));

  program_.TrayMouse(WM_LBUTTONDOWN);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.Visible(); }, 5000));
  EXPECT_TRUE(program_.MenuChecked(cmd::kShowHide));
  // Always-on-top was only lent for bringing it forward.
  EXPECT_FALSE(GetWindowLongA(program_.MainWindow(), GWL_EXSTYLE) & WS_EX_TOPMOST);

  // A second press must not hide the window again.
  program_.TrayMouse(WM_LBUTTONDOWN);
  Sleep(300);
  EXPECT_TRUE(program_.Visible());
}

TEST_F(TrayIconTest, RightButtonOpensTheTrayMenu) {
  program_.TrayMouse(WM_RBUTTONDOWN);
  EXPECT_NE(program_.WaitPopupMenu(3000), nullptr);
  program_.CloseMenus();
  EXPECT_FALSE(program_.PopupMenuOpen());
  EXPECT_TRUE(program_.Running());
}

TEST_F(TrayIconTest, MovesAndReleasesDoNothing) {
  for (UINT mouse : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK}) program_.TrayMouse(mouse);
  Sleep(500);
  EXPECT_FALSE(program_.PopupMenuOpen());
  EXPECT_TRUE(program_.Visible());
}

TEST_F(TrayIconTest, TaskbarRestartAddsTheIconAgain) {
  NOTIFYICONDATAA data = {};
  data.cbSize = NOTIFYICONDATAA_V2_SIZE;
  data.hWnd = program_.MainWindow();
  // Must equal the id TrayIconPresent asks about, or the check after the delete fails.
  data.uID = 1;
  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));  // as a crashed task bar would lose it
  ASSERT_FALSE(program_.TrayIconPresent());
  program_.PostToMain(RegisterWindowMessageA("TaskbarCreated"));
  EXPECT_TRUE(driver::WaitFor([&] { return program_.TrayIconPresent(); }, 5000));
}

TEST_F(TrayIconTest, ExitRemovesTheIcon) {
  ASSERT_TRUE(program_.TrayIconPresent());
  program_.Command(cmd::kExit);
  EXPECT_EQ(program_.ExitCodeWithin(10000), 0u);
  EXPECT_FALSE(program_.TrayIconPresent());
}

}  // namespace
