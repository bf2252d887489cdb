// Choosing the game folder: the window shown when the setting is empty, the
// folder browser, the registry detection, the self-restart and the reset.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/game_folder_window.h"
#include "base/version.h"
#include "tests/driver/program_driver.h"

namespace {

using driver::Program;
using driver::Sandbox;

// This key belongs to the user's registry, outside the sandbox, so the fixture deletes it both
// before and after each test.
constexpr char kLolKey[] = "Software\\Tencent\\LOL";

// Each test prepares its files and registry entry first and then starts the program itself,
// because SetUp only lays out a sandbox whose game folder setting is empty.
class GameFolderWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
    // Has to follow ConfigureProgram: with that call's settings alone the program starts straight
    // into its main list, as the reset test at the end shows.
    sandbox_.WriteSetting("游戏路径", "");
    // An entry left by a run that was cut short would let the automatic detection succeed where a
    // test expects it to fail. The result is ignored because the key is normally absent.
    RegDeleteKeyA(HKEY_CURRENT_USER, kLolKey);
  }
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kLolKey); }

  // Gives null both when the program does not start and when the window is not up within 10
  // seconds, so callers assert on the handle before using it.
  HWND StartToGameFolderWindow() {
    if (!program_.Start()) return nullptr;
    return program_.WaitWindow(game_folder_window::kClassName, 10000);
  }

  // The assertion ends only this helper, not the calling test; the helper returns void because
  // ASSERT_TRUE requires it.
  void Press(HWND window, int id) { ASSERT_TRUE(driver::Click(window, id)); }

  // Types `folder` into the folder browser's edit box and confirms.
  bool ChooseInBrowser(const std::string& folder) {
    HWND browser = nullptr;
    if (!driver::WaitFor(
            [&] {
              // The browser is recognised by an Edit control directly beneath it, which tells it
              // from a plain message box. If several boxes match, the last one is taken.
              for (HWND box : program_.MessageBoxes()) {
                if (FindWindowExA(box, nullptr, "Edit", nullptr)) browser = box;
              }
              return browser != nullptr;
            },
            10000)) {
      return false;
    }
    HWND edit = FindWindowExA(browser, nullptr, "Edit", nullptr);
    DWORD_PTR ignored = 0;
    // The system carries WM_SETTEXT's string across processes, so a local pointer works here
    // without a buffer in the program. The timeout keeps a hung program from blocking the test.
    SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
    return program_.Press(browser, IDOK);
  }

  void WriteInstallPath(const std::string& folder) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kLolKey, &key), ERROR_SUCCESS);
    // The size of a REG_SZ value counts the terminating null, hence the added one.
    RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
  }

  // After a restart: the new copy shows the main list for the chosen folder.
  void ExpectRestartedIntoMainList() {
    // Comes first because the checks below must question the new copy, not the one that has just
    // ended.
    ASSERT_TRUE(program_.FollowRestart())
        << "stored game folder \"" << sandbox_.ReadSetting("游戏路径") << "\", restart script "
        << (test_support::FileExists(sandbox_.ProgramPath("Restart.bat")) ? "left behind" : "gone")
        << ", balloon \"" << program_.BalloonText() << "\"";
    ASSERT_TRUE(program_.WaitReady(15000));
    EXPECT_EQ(program_.Caption(), "木棉皮肤挂载器 V" + std::string(product::kVersion));
    // The single row is the a.zip that callers add to the sandbox before starting the program.
    EXPECT_EQ(program_.ListRowCount(), 1);
    // Polled, since the script may still be there for a moment after the new copy is ready.
    EXPECT_TRUE(driver::WaitFor([&] { return !test_support::FileExists(sandbox_.ProgramPath("Restart.bat")); },
                                5000));
  }

  Sandbox sandbox_;
  // Declared after the sandbox it is built from, so it is also destroyed before it.
  Program program_{sandbox_};
};

TEST_F(GameFolderWindowTest, EmptySettingShowsTheWindow) {
  HWND window = StartToGameFolderWindow();
  ASSERT_NE(window, nullptr);
  char title[128] = {};
  GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "请设置游戏目录！");
  RECT r;
  GetWindowRect(window, &r);
  // The outer size, frame included, at 96 DPI; the window grows with the display scale.
  EXPECT_EQ(r.right - r.left, 204);
  EXPECT_EQ(r.bottom - r.top, 189);
  char manual[64] = {}, automatic[64] = {};
  GetWindowTextA(GetDlgItem(window, game_folder_window::kManualButtonId), manual, sizeof manual);
  GetWindowTextA(GetDlgItem(window, game_folder_window::kAutomaticButtonId), automatic, sizeof automatic);
  EXPECT_STREQ(manual, "手动获取路径");
  EXPECT_STREQ(automatic, "自动获取路径");
}

TEST_F(GameFolderWindowTest, FolderTypedIntoBrowserIsStoredAndProgramRestarts) {
  sandbox_.AddPackageFile("a.zip");
  HWND window = StartToGameFolderWindow();
  ASSERT_NE(window, nullptr);
  Press(window, game_folder_window::kManualButtonId);
  ASSERT_TRUE(ChooseInBrowser(sandbox_.GameFolder()));
  ExpectRestartedIntoMainList();
  EXPECT_EQ(sandbox_.ReadSetting("游戏路径"), sandbox_.GameFolder());
}

TEST_F(GameFolderWindowTest, FolderWithoutLauncherIsRefusedWithBalloon) {
  // The folder must exist, so that the refusal comes from the missing launcher and not from a
  // missing folder.
  test_support::MakeFolders(sandbox_.GamePath("Game"));
  HWND window = StartToGameFolderWindow();
  ASSERT_NE(window, nullptr);
  Press(window, game_folder_window::kManualButtonId);
  ASSERT_TRUE(ChooseInBrowser(sandbox_.GamePath("Game")));  // one level below the launcher
  EXPECT_TRUE(program_.WaitBalloon("选择文件夹错误！"));
  // A refusal stores nothing and leaves the window open for another choice.
  EXPECT_EQ(sandbox_.ReadSetting("游戏路径"), "");
  EXPECT_TRUE(program_.Running());
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(GameFolderWindowTest, AutomaticDetectionReadsTheGamesRegistryEntry) {
  sandbox_.AddPackageFile("a.zip");
  WriteInstallPath(sandbox_.GameFolder());
  HWND window = StartToGameFolderWindow();
  ASSERT_NE(window, nullptr);
  Press(window, game_folder_window::kAutomaticButtonId);
  ExpectRestartedIntoMainList();
  EXPECT_EQ(sandbox_.ReadSetting("游戏路径"), sandbox_.GameFolder());
}

TEST_F(GameFolderWindowTest, AutomaticDetectionWithoutEntryShowsBalloon) {
  // No install path is written here, and SetUp has removed the key, so the detection finds
  // nothing.
  HWND window = StartToGameFolderWindow();
  ASSERT_NE(window, nullptr);
  Press(window, game_folder_window::kAutomaticButtonId);
  EXPECT_TRUE(program_.WaitBalloon("自动获取失败！"));
  EXPECT_EQ(sandbox_.ReadSetting("游戏路径"), "");
  EXPECT_TRUE(program_.Running());
}

TEST_F(GameFolderWindowTest, ClosingTheWindowEndsTheProgram) {
  HWND window = StartToGameFolderWindow();
  ASSERT_NE(window, nullptr);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program_.ExitCodeWithin(10000), 0u);
}

// Uses its own sandbox instead of the fixture, which would empty the setting beforehand; here the
// program must first start with a stored folder.
TEST(ResetGameFolderTest, EmptiesTheSettingAndRestartsIntoTheGameFolderWindow) {
  Sandbox sandbox;
  sandbox.LayOutGame();
  sandbox.ConfigureProgram();
  Program program(sandbox);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitReady());
  program.Command(cmd::kResetGameFolder);
  ASSERT_TRUE(program.FollowRestart());
  EXPECT_NE(program.WaitWindow(game_folder_window::kClassName, 15000), nullptr);
  EXPECT_EQ(sandbox.ReadSetting("游戏路径"), "");
  // The key stays, with an empty value.
  auto settings = test_support::ReadBytes(sandbox.SettingsPath());
  EXPECT_NE(settings.find("[游戏路径]\r\n值=\r\n"), std::string::npos);
}

}  // namespace
