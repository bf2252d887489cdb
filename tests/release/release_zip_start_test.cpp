// The release as a player gets it: dist/木棉皮肤挂载器-<version>.zip unpacked
// the way Chinese Windows' own extractor reads it, into a folder whose path
// holds spaces, parentheses and Chinese characters, then started there with
// no settings yet. Its first start asks for the game folder, restarts itself
// under its Chinese file name, shows its window and opens the new-features
// file that came in the zip.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_folder_window.h"
#include "base/version.h"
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
  }
  void TearDown() override {
    RegDeleteKeyA(HKEY_CURRENT_USER, kLolKey);
    test_support::RemoveTree(Ansi(kInstallFolder));
  }
};

TEST_F(ReleaseZipTest, UnpackedIntoProgramFilesItStartsRestartsAndShowsItsWindow) {
  ASSERT_EQ(GetOEMCP(), 936u) << "the extractor's code page on Chinese Windows";
  const std::wstring version = Wide(std::string(product::kVersion), CP_ACP);
  const std::wstring folder = L"木棉皮肤挂载器-" + version;
  const std::string zip = test_support::ToWindowsPath(MUMIAN_DIST_DIR "/") + Ansi(folder + L".zip");

  std::vector<std::wstring> names = ExtractAsChineseWindows(zip, kInstallFolder);
  EXPECT_EQ(names, (std::vector<std::wstring>{folder + L"/", folder + L"/木棉皮肤挂载器.exe", folder + L"/使用说明.txt",
                                              folder + L"/新版特性.txt", folder + L"/第三方许可.txt"}));
  const std::string programFolder = Ansi(std::wstring(kInstallFolder) + L"\\" + folder);
  const std::string exe = programFolder + "\\木棉皮肤挂载器.exe";
  ASSERT_TRUE(test_support::FileExists(exe));

  // A game for it to find, named in the game's registry entry.
  driver::Sandbox sandbox;
  sandbox.LayOutGame();
  sandbox.AddPackageFile("a.zip");
  HKEY key;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kLolKey, &key), ERROR_SUCCESS);
  RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(sandbox.GameFolder().c_str()),
                 static_cast<DWORD>(sandbox.GameFolder().size() + 1));
  RegCloseKey(key);
  driver::ShellRecorder shell(sandbox.Root() + "\\shell.log");

  // No settings yet: the first start asks for the game folder.
  driver::Program program(sandbox, exe);
  ASSERT_TRUE(program.Start());
  HWND window = program.WaitWindow(game_folder_window::kClassName, 20000);
  ASSERT_NE(window, nullptr) << "the unpacked program showed no window";
  ASSERT_TRUE(driver::Click(window, game_folder_window::kAutomaticButtonId));

  // The restart script names the program by its Chinese file name.
  ASSERT_TRUE(program.FollowRestart(20000)) << "the program did not come back from " << programFolder;
  ASSERT_TRUE(program.WaitReady(20000));
  EXPECT_TRUE(program.Visible());
  EXPECT_EQ(program.Caption(), "木棉皮肤挂载器 V" + std::string(product::kVersion));
  EXPECT_EQ(program.ListRowCount(), 1);
  wchar_t image[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  ASSERT_TRUE(QueryFullProcessImageNameW(program.Process(), 0, image, &size));
  EXPECT_EQ(lstrcmpiW(image, (std::wstring(kInstallFolder) + L"\\" + folder + L"\\木棉皮肤挂载器.exe").c_str()), 0)
      << Ansi(image);

  // The new version's notes, from the zip, opened on this first run.
  ASSERT_TRUE(shell.WaitOpened(1, 10000));
  const std::string opened = shell.Opened().front();
  const std::string notes = "\\新版特性.txt";
  EXPECT_TRUE(opened.size() > notes.size() && opened.compare(opened.size() - notes.size(), notes.size(), notes) == 0)
      << opened;
  EXPECT_TRUE(test_support::FileExists(opened)) << opened;
  EXPECT_TRUE(
      driver::WaitFor([&] { return !test_support::FileExists(programFolder + "\\Restart.bat"); }, 5000));
  program.Kill();
}

}  // namespace
