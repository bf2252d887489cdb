// The self-restart in the real program: it comes back from any program
// folder a player may have, and when it cannot restart it says so and the
// program goes on.
#include "desktop/self_restart.h"

#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/game_folder_window.h"
#include "tests/driver/program_driver.h"
#include "tests/support/named_case.h"

namespace {

using driver::Program;
using driver::Sandbox;

constexpr char kLolKey[] = "Software\\Tencent\\LOL";

struct FolderCase : test_support::NamedCase {
  const char* programFolder;
};

class SelfRestartFolders : public testing::TestWithParam<FolderCase> {
 protected:
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kLolKey); }
};

// The game folder found in the registry restarts the program into its list;
// the settings written before the restart are there after it.
TEST_P(SelfRestartFolders, RestartComesBackWithTheSettingsKept) {
  Sandbox sandbox("C:\\mumian-e2e", GetParam().programFolder);
  sandbox.LayOutGame();
  sandbox.ConfigureProgram();
  sandbox.WriteSetting("游戏路径", "");
  sandbox.AddPackageFile("a.zip");
  HKEY key;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kLolKey, &key), ERROR_SUCCESS);
  RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(sandbox.GameFolder().c_str()),
                 static_cast<DWORD>(sandbox.GameFolder().size() + 1));
  RegCloseKey(key);
  const std::string version = sandbox.ReadSetting("版本");

  Program program(sandbox);
  ASSERT_TRUE(program.Start());
  HWND window = program.WaitWindow(game_folder_window::kClassName, 10000);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(driver::Click(window, game_folder_window::kAutomaticButtonId));
  ASSERT_TRUE(program.FollowRestart()) << "the program did not come back from " << sandbox.ProgramFolder();
  ASSERT_TRUE(program.WaitReady(15000));
  EXPECT_EQ(program.ListRowCount(), 1);
  EXPECT_EQ(sandbox.ReadSetting("游戏路径"), sandbox.GameFolder());
  EXPECT_EQ(sandbox.ReadSetting("版本"), version);
  EXPECT_TRUE(
      driver::WaitFor([&] { return !test_support::FileExists(sandbox.ProgramPath("Restart.bat")); }, 5000));
}

// cmd strips the outer quotes of a path holding a space and one of
// & < > ( ) @ ^ |; "%" and "!" must reach the script as they are.
INSTANTIATE_TEST_SUITE_P(Cases, SelfRestartFolders,
                         testing::Values(FolderCase{{"ProgramFilesX86"}, "Program Files (x86)\\木棉 (1)"},
                                         FolderCase{{"Ampersand"}, "a&b"}, FolderCase{{"Percent"}, "100%"},
                                         FolderCase{{"Exclamation"}, "!x!"}),
                         test_support::CaseName());

// A restart script that cannot be written: the player is told, and the
// program goes on running.
TEST(SelfRestartTest, FailedRestartSaysSoAndKeepsRunning) {
  Sandbox sandbox;
  sandbox.LayOutGame();
  sandbox.ConfigureProgram();
  // A folder where the script's temporary file would go.
  ASSERT_TRUE(test_support::MakeFolders(sandbox.ProgramPath("Restart.bat.writing")));
  Program program(sandbox);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitReady());
  program.Command(cmd::kResetGameFolder);
  auto box = program.WaitMessageBox(10000);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, self_restart::kFailed);
  EXPECT_TRUE(box->errorIcon);
  program.Press(box->hwnd, IDOK);
  Sleep(500);
  EXPECT_TRUE(program.Running());
  EXPECT_TRUE(program.Visible());
}

}  // namespace
