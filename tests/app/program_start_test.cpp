// The real program started under Wine: its start sequence, hiding, showing,
// the refusal to run from the temporary folder, and its exit.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/main_window.h"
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
  EXPECT_EQ(program.ExitCodeWithin(10000), 0u);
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
  EXPECT_EQ(program.ExitCodeWithin(10000), 0u);
}

// Under any ANSI code page but 936 the program says, in Chinese and English,
// what it needs, and ends. Wine takes the code page from the locale of the
// Unix process (a Windows child inherits its parent's whatever its
// environment block says), so the program is started through a Unix
// process of its own with LC_ALL=en_US.UTF-8, code page 1252.
TEST_F(ProgramStartTest, OtherCodePageIsRefusedWithABoxReadableEverywhere) {
  Program program(sandbox_);  // copies the program into the sandbox
  char loader[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableA("WINELOADER", loader, sizeof loader), 0u);
  std::string exe = sandbox_.ProgramPath("MumianSkinMounter.exe");
  std::string commandLine = "/usr/bin/env LC_ALL=en_US.UTF-8 " + std::string(loader) + " \"" + exe + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessA("Z:\\usr\\bin\\env", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  HWND box = nullptr;
  ASSERT_TRUE(driver::WaitFor(
      [&] {
        box = FindWindowW(L"#32770", L"木棉皮肤挂载器");
        return box != nullptr;
      },
      15000));
  wchar_t text[2048] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 2048);
  std::wstring shown = text;
  EXPECT_NE(shown.find(L"This program needs the Chinese (Simplified, China) system locale"), std::wstring::npos);
  EXPECT_NE(shown.find(L"木棉皮肤挂载器需要“中文(简体，中国)”系统区域设置"), std::wstring::npos);
  DWORD pid = 0;
  GetWindowThreadProcessId(box, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(driver::RunningProgramIds().empty());  // no main window came up
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(FolderExists(sandbox_.ProgramPath("zip")));
}

// Starts a Linux program (Wine starts one like any other). Wide text: Linux
// paths are UTF-8, which no ANSI code page holds. Wine gives no handle to
// wait on for such a process: callers wait for its effect.
bool StartUnix(const std::wstring& program, const std::wstring& arguments) {
  std::wstring line = program + L" " + arguments;
  std::wstring file = L"Z:" + program;
  for (wchar_t& c : file) c = c == L'/' ? L'\\' : c;
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  return CreateProcessW(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != FALSE;
}

// Whether a new file can be made in the folder (removed again at once).
// Every probe has a name of its own: an immutable folder still lets an
// existing file be rewritten, so a probe left behind (made just before the
// folder turned immutable, then not removable) must not answer again.
bool CanWriteIn(const std::string& folder) {
  static int probes = 0;
  std::string probe = folder + "\\probe-" + std::to_string(++probes) + ".tmp";
  if (!test_support::WriteBytes(probe, "x")) return false;
  DeleteFileA(probe.c_str());
  return true;
}

// The Linux path of a Windows one, as Wine maps it.
std::wstring UnixPath(const std::string& windowsPath) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  auto toUnix = reinterpret_cast<ToUnix>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name"));
  if (!toUnix) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide.data(), n);
  char* unix = toUnix(wide.c_str());
  if (!unix) return {};
  n = MultiByteToWideChar(CP_UTF8, 0, unix, -1, nullptr, 0);
  std::wstring path(static_cast<size_t>(n > 0 ? n - 1 : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, unix, -1, path.data(), n);
  HeapFree(GetProcessHeap(), 0, unix);
  return path;
}

// A program folder the player may not write (C:\Program Files without
// administrator rights) is found at start: one box, and the program ends
// before it asks for any setting. Wine runs as root here, which writes
// through a read-only attribute, so the folder is made immutable instead.
TEST_F(ProgramStartTest, UnwritableProgramFolderIsRefusedAtStart) {
  Program program(sandbox_);
  const std::string before = test_support::ReadBytes(sandbox_.SettingsPath());
  const std::wstring folder = UnixPath(sandbox_.ProgramFolder());
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(StartUnix(L"/usr/bin/chattr", L"+i \"" + folder + L"\""));
  struct Writable {
    std::wstring folder;
    std::string windowsFolder;
    ~Writable() {
      StartUnix(L"/usr/bin/chattr", L"-i \"" + folder + L"\"");
      driver::WaitFor([&] { return CanWriteIn(windowsFolder); }, 5000);
    }
  } writableAgain{folder, sandbox_.ProgramFolder()};
  ASSERT_TRUE(driver::WaitFor([&] { return !CanWriteIn(sandbox_.ProgramFolder()); }, 5000));

  ASSERT_TRUE(program.Start());
  auto box = program.WaitMessageBox(10000);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, main_window::kFolderNotWritable);
  EXPECT_TRUE(box->errorIcon);
  program.Press(box->hwnd, IDOK);
  EXPECT_EQ(program.ExitCodeWithin(10000), 0u);
  EXPECT_EQ(test_support::ReadBytes(sandbox_.SettingsPath()), before);
  EXPECT_FALSE(FolderExists(sandbox_.ProgramPath("zip")));
}

}  // namespace
