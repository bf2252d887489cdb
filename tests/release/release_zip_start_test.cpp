// The release as a player gets it: dist/木棉皮肤挂载器-<version>.zip unpacked
// the way Chinese Windows' own extractor reads it, into a folder whose path
// holds spaces, parentheses and Chinese characters, then started there with
// no settings yet. Its first start asks for the game folder, restarts itself,
// shows its window and opens the new-features file that came in the zip.
//
// Wine gives every file an 8.3 name, so there the restart script names the
// program by its short name; on a Windows volume without 8.3 names it names
// the program by its Chinese file name, in GBK. The second test runs that.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_folder_window.h"
#include "base/version.h"
#include "desktop/restart_script.h"
#include "packages/zip_archive.h"
#include "tests/driver/program_driver.h"
#include "tests/support/files.h"

#ifndef MUMIAN_DIST_DIR
#error "MUMIAN_DIST_DIR must name the folder scripts/release.sh writes to"
#endif

namespace {

constexpr char kLolKey[] = "Software\\Tencent\\LOL";
constexpr wchar_t kInstallFolder[] = L"C:\\Program Files (x86)\\木棉 皮肤 (2)";
constexpr unsigned long kUtf8NameFlag = 1u << 11;

std::wstring Wide(const std::string& text, UINT codePage) {
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Ansi(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void MakeFoldersW(const std::wstring& path) {
  for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
    CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(path.c_str(), nullptr);
}

// Unpacks `zip` into `into` as Explorer's extractor does on Chinese Windows:
// a name without the UTF-8 flag is read in the OEM code page, which is 936
// there. Returns the entry names as read, in the archive's order.
std::vector<std::wstring> ExtractAsChineseWindows(const std::string& zip, const std::wstring& into) {
  std::vector<std::wstring> names;
  zip_archive::Reader archive = zip_archive::OpenForReading(zip);
  EXPECT_TRUE(archive) << zip << ": run scripts/release.sh first";
  if (!archive) return names;
  for (int more = unzGoToFirstFile(archive.get()); more == UNZ_OK; more = unzGoToNextFile(archive.get())) {
    unz_file_info64 info = {};
    char raw[1024] = {};
    unzGetCurrentFileInfo64(archive.get(), &info, raw, sizeof raw - 1, nullptr, 0, nullptr, 0);
    EXPECT_EQ(info.flag & kUtf8NameFlag, 0u) << raw;
    std::wstring name = Wide(std::string(raw, info.size_filename), CP_OEMCP);
    EXPECT_FALSE(name.empty()) << "not a name in the OEM code page: " << raw;
    names.push_back(name);
    std::wstring path = into + L"\\" + name;
    for (wchar_t& c : path) {
      if (c == L'/') c = L'\\';
    }
    if (path.back() == L'\\') {
      MakeFoldersW(path.substr(0, path.size() - 1));
      continue;
    }
    MakeFoldersW(path.substr(0, path.rfind(L'\\')));
    std::string data(static_cast<size_t>(info.uncompressed_size), '\0');
    EXPECT_EQ(unzOpenCurrentFile(archive.get()), UNZ_OK);
    EXPECT_EQ(unzReadCurrentFile(archive.get(), data.data(), static_cast<unsigned>(data.size())),
              static_cast<int>(data.size()));
    EXPECT_EQ(unzCloseCurrentFile(archive.get()), UNZ_OK) << "CRC of " << raw;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << raw;
    DWORD written = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(file);
  }
  return names;
}

class ReleaseZipTest : public testing::Test {
 protected:
  void SetUp() override {
    test_support::RemoveTree(Ansi(kInstallFolder));
    RegDeleteKeyA(HKEY_CURRENT_USER, kLolKey);
    ASSERT_EQ(GetOEMCP(), 936u) << "the extractor's code page on Chinese Windows";
    folder_ = L"木棉皮肤挂载器-" + Wide(std::string(product::kVersion), CP_ACP);
    const std::string zip = test_support::ToWindowsPath(MUMIAN_DIST_DIR "/") + Ansi(folder_ + L".zip");
    names_ = ExtractAsChineseWindows(zip, kInstallFolder);
    programFolder_ = Ansi(std::wstring(kInstallFolder) + L"\\" + folder_);
    exe_ = programFolder_ + "\\木棉皮肤挂载器.exe";
    ASSERT_TRUE(test_support::FileExists(exe_));
    sandbox_.LayOutGame();
    sandbox_.AddPackageFile("a.zip");
  }
  void TearDown() override {
    RegDeleteKeyA(HKEY_CURRENT_USER, kLolKey);
    test_support::RemoveTree(Ansi(kInstallFolder));
  }

  // The id of the program's running copy whose image is the unpacked
  // program, or 0.
  DWORD UnpackedProgramRunning() const {
    const std::wstring expected = std::wstring(kInstallFolder) + L"\\" + folder_ + L"\\木棉皮肤挂载器.exe";
    for (DWORD id : driver::RunningProgramIds()) {
      HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
      if (!process) continue;
      wchar_t image[MAX_PATH] = {};
      DWORD size = MAX_PATH;
      bool same = QueryFullProcessImageNameW(process, 0, image, &size) && lstrcmpiW(image, expected.c_str()) == 0;
      CloseHandle(process);
      if (same) return id;
    }
    return 0;
  }

  std::wstring folder_;
  std::vector<std::wstring> names_;
  std::string programFolder_, exe_;
  driver::Sandbox sandbox_;
};

TEST_F(ReleaseZipTest, UnpackedIntoProgramFilesItStartsRestartsAndShowsItsWindow) {
  EXPECT_EQ(names_, (std::vector<std::wstring>{folder_ + L"/", folder_ + L"/木棉皮肤挂载器.exe",
                                               folder_ + L"/使用说明.txt", folder_ + L"/新版特性.txt",
                                               folder_ + L"/第三方许可.txt"}));
  // A game for it to find, named in the game's registry entry.
  HKEY key;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kLolKey, &key), ERROR_SUCCESS);
  RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(sandbox_.GameFolder().c_str()),
                 static_cast<DWORD>(sandbox_.GameFolder().size() + 1));
  RegCloseKey(key);
  driver::ShellRecorder shell(sandbox_.Root() + "\\shell.log");

  // No settings yet: the first start asks for the game folder.
  driver::Program program(sandbox_, exe_);
  ASSERT_TRUE(program.Start());
  HWND window = program.WaitWindow(game_folder_window::kClassName, 20000);
  ASSERT_NE(window, nullptr) << "the unpacked program showed no window";
  ASSERT_TRUE(driver::Click(window, game_folder_window::kAutomaticButtonId));

  ASSERT_TRUE(program.FollowRestart(20000)) << "the program did not come back from " << programFolder_;
  ASSERT_TRUE(program.WaitReady(20000));
  EXPECT_TRUE(program.Visible());
  EXPECT_EQ(program.Caption(), "木棉皮肤挂载器 V" + std::string(product::kVersion));
  EXPECT_EQ(program.ListRowCount(), 1);
  EXPECT_EQ(UnpackedProgramRunning(), program.ProcessId()) << "the restarted copy is not the unpacked program";

  // The new version's notes, from the zip, opened on this first run.
  ASSERT_TRUE(shell.WaitOpened(1, 10000));
  const std::string opened = shell.Opened().front();
  const std::string notes = "\\新版特性.txt";
  EXPECT_TRUE(opened.size() > notes.size() && opened.compare(opened.size() - notes.size(), notes.size(), notes) == 0)
      << opened;
  EXPECT_TRUE(test_support::FileExists(opened)) << opened;
  EXPECT_TRUE(driver::WaitFor([&] { return !test_support::FileExists(programFolder_ + "\\Restart.bat"); }, 5000));
  program.Kill();
}

// The restart script as the program writes it where Windows keeps no 8.3
// names: the Chinese file name in GBK, run by cmd in the unpacked folder.
TEST_F(ReleaseZipTest, RestartScriptStartsTheProgramByItsChineseName) {
  sandbox_.ConfigureProgram();
  ASSERT_TRUE(test_support::MakeFolders(programFolder_ + "\\Config"));
  ASSERT_TRUE(CopyFileA(sandbox_.SettingsPath().c_str(), (programFolder_ + "\\Config\\配置.ini").c_str(), FALSE));
  const std::string batch = programFolder_ + "\\" + std::string(restart_script::kFileName);
  ASSERT_TRUE(test_support::WriteBytes(batch, restart_script::Build("木棉皮肤挂载器.exe", 1)));

  // Started as the program starts it: hidden, in the program folder.
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  std::string commandLine = restart_script::CommandLine(batch);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessA((std::string(system) + "\\cmd.exe").c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                             CREATE_NO_WINDOW, nullptr, programFolder_.c_str(), &si, &pi));
  CloseHandle(pi.hThread);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);

  DWORD started = 0;
  EXPECT_TRUE(driver::WaitFor([&] { return (started = UnpackedProgramRunning()) != 0; }, 20000))
      << "the script did not start " << exe_;
  EXPECT_TRUE(driver::WaitFor([&] { return !test_support::FileExists(batch); }, 5000));
  if (started) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, started);
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 30000);
    CloseHandle(process);
  }
}

}  // namespace
