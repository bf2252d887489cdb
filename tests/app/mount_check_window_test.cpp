// 工具 → 检查挂载 in the real program: what it finds for each package, in a
// player's words, and every fix done from the window leaving the list as
// the check promised; the report copied as text.
#include <gtest/gtest.h>

#include <optional>

#include "app/command_ids.h"
#include "app/mount_check_window.h"
#include "base/file_system.h"
#include "tests/driver/program_driver.h"
#include "tests/packages/zip_maker.h"

namespace {

using driver::Program;
using driver::Sandbox;
using test_support::ReadBytes;

class MountCheckWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
  }
  void AddPackage(const std::string& name, const std::vector<test_packages::ZipEntry>& entries) {
    ASSERT_TRUE(test_packages::MakeZip(sandbox_.GamePath("Game\\Skins\\" + name), entries));
  }
  HWND Open() {
    program_.Command(cmd::kCheckMounts);
    HWND window = program_.WaitDialog(mount_check_window::kTitle);
    if (window) WaitChecked(window);
    return window;
  }
  // Until the check's own thread has answered.
  bool WaitChecked(HWND window) {
    return driver::WaitFor(
        [&] { return ItemText(GetDlgItem(window, mount_check_window::kProgressId)).rfind("检查完成", 0) == 0; }, 20000);
  }
  static std::string ItemText(HWND control) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(control, buffer, 1024);
    return files::Narrow(buffer);
  }
  // The findings as the window lists them (a list box of another process
  // answers LB_GETTEXTW).
  static std::vector<std::string> Findings(HWND window) {
    HWND list = GetDlgItem(window, mount_check_window::kFindingsId);
    std::vector<std::string> lines;
    int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t buffer[2048] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      lines.push_back(files::Narrow(buffer));
    }
    return lines;
  }
  static int IndexOf(const std::vector<std::string>& lines, const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
    }
    return -1;
  }
  // Selects the finding that starts with `start` and presses its fix.
  bool Fix(HWND window, const std::string& start) {
    int at = IndexOf(Findings(window), start);
    if (at < 0) return false;
    HWND list = GetDlgItem(window, mount_check_window::kFindingsId);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(mount_check_window::kFindingsId, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    return driver::Click(window, mount_check_window::kFixId);
  }
  std::string MountList() { return ReadBytes(sandbox_.MountListPath()); }
  // The next message box (caption "信息："): the check window is a dialog
  // of the program too, and is not one.
  std::optional<driver::MessageBoxInfo> NextBox(DWORD ms = 15000) {
    std::optional<driver::MessageBoxInfo> found;
    driver::WaitFor(
        [&] {
          for (HWND box : program_.MessageBoxes()) {
            driver::MessageBoxInfo info = program_.ReadMessageBox(box);
            if (info.caption == "信息：") {
              found = info;
              return true;
            }
          }
          return false;
        },
        ms);
    return found;
  }

  Sandbox sandbox_;
  Program program_{sandbox_};
};

TEST_F(MountCheckWindowTest, FindsEachProblemAndItsFixLeavesTheListAsPromised) {
  AddPackage("好.zip", test_packages::PackageEntries("DATA", "Ahri"));
  AddPackage("说明.zip", {{"readme.txt", "no character folder"}});
  std::vector<test_packages::ZipEntry> annie = test_packages::PackageEntries("DATA", "Annie", "one");
  annie.push_back({"DATA/Particles/shared.troybin", "annie's"});
  AddPackage("安妮.zip", annie);
  std::vector<test_packages::ZipEntry> garen = test_packages::PackageEntries("DATA", "Garen", "two");
  garen.push_back({"DATA/Particles/shared.troybin", "garen's"});
  AddPackage("盖伦.zip", garen);
  ASSERT_TRUE(test_support::WriteBytes(
      sandbox_.MountListPath(), std::string(driver::kDefaultMountList) +
                                    "Skins\\好.zip\r\nSkins\\不见了.zip\r\nSKINS\\好.ZIP\r\nSkins\\说明.zip\r\n"
                                    "Skins\\安妮.zip\r\nSkins\\盖伦.zip"));
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(program_.WaitReady());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  std::vector<std::string> findings = Findings(window);
  std::string all;
  for (const std::string& line : findings) all += line + "\n";
  EXPECT_GE(IndexOf(findings, "不见了.zip"), 0) << all;
  EXPECT_NE(all.find("删除这一行"), std::string::npos) << all;
  EXPECT_NE(all.find("合并"), std::string::npos) << all;
  EXPECT_GE(IndexOf(findings, "说明.zip"), 0) << all;
  EXPECT_GE(IndexOf(findings, "安妮.zip"), 0) << all;
  EXPECT_GE(IndexOf(findings, "盖伦.zip"), 0) << all;

  // 删除这一行: the line naming the missing archive goes, nothing else.
  ASSERT_TRUE(Fix(window, "不见了.zip"));
  ASSERT_TRUE(driver::WaitFor([&] { return MountList().find("不见了") == std::string::npos; }, 15000));
  ASSERT_TRUE(WaitChecked(window));
  EXPECT_EQ(IndexOf(Findings(window), "不见了.zip"), -1);
  // 合并: one line for the package, in its first place.
  ASSERT_TRUE(Fix(window, "好.zip"));
  ASSERT_TRUE(driver::WaitFor([&] { return MountList().find("SKINS\\好.ZIP") == std::string::npos; }, 15000));
  EXPECT_NE(MountList().find("Skins\\好.zip\r\n"), std::string::npos);
  ASSERT_TRUE(WaitChecked(window));
  // 暂停…: after the question, the package is paused as the menu pauses it.
  ASSERT_TRUE(Fix(window, "盖伦.zip"));
  auto question = NextBox();
  ASSERT_TRUE(question.has_value());
  EXPECT_NE(question->text.find("盖伦.zip"), std::string::npos);
  program_.Press(question->hwnd, IDYES);
  auto done = NextBox();
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->text, "暂停成功！");
  program_.Press(done->hwnd, IDOK);
  EXPECT_EQ(MountList().find("盖伦"), std::string::npos);
  ASSERT_TRUE(WaitChecked(window));
  findings = Findings(window);
  EXPECT_EQ(IndexOf(findings, "盖伦.zip"), -1);
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\好.zip\r\nSkins\\说明.zip\r\nSkins\\安妮.zip\r\n");

  // The report, as text for a post.
  ASSERT_TRUE(driver::Click(window, mount_check_window::kCopyId));
  auto copied = NextBox();
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(copied->text, mount_check_window::kCopied);
  program_.Press(copied->hwnd, IDOK);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  std::string report = data ? files::Narrow(static_cast<const wchar_t*>(GlobalLock(data))) : "";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  EXPECT_NE(report.find("说明.zip"), std::string::npos) << report;
  ASSERT_TRUE(driver::Click(window, IDCANCEL));
}

// The data pass finds a package whose entries fail their checksum.
TEST_F(MountCheckWindowTest, DataPassFindsADamagedPackage) {
  std::vector<test_packages::ZipEntry> entries = test_packages::PackageEntries("DATA", "Ahri");
  const std::string damaged = "stored bytes that will not pass their checksum";
  entries.push_back({"DATA/Characters/Ahri/damaged.dds", damaged, false});
  AddPackage("坏.zip", entries);
  std::string bytes = ReadBytes(sandbox_.GamePath("Game\\Skins\\坏.zip"));
  bytes[bytes.find(damaged) + 1] ^= 0x20;
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.GamePath("Game\\Skins\\坏.zip"), bytes));
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), std::string(driver::kDefaultMountList) + "Skins\\坏.zip"));
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(program_.WaitReady());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(IndexOf(Findings(window), "坏.zip"), -1);
  ASSERT_TRUE(driver::Click(window, mount_check_window::kDataPassId));
  ASSERT_TRUE(driver::WaitFor(
      [&] { return ItemText(GetDlgItem(window, mount_check_window::kProgressId)).find("含文件数据") != std::string::npos; },
      30000));
  int at = IndexOf(Findings(window), "坏.zip");
  ASSERT_GE(at, 0);
  EXPECT_NE(Findings(window)[static_cast<size_t>(at)].find("文件已损坏，请重新下载"), std::string::npos)
      << Findings(window)[static_cast<size_t>(at)];
  ASSERT_TRUE(driver::Click(window, IDCANCEL));
}

// The player re-extracts an intact copy of the damaged package from the same
// download: same name, same size, same time (extractors keep the stored
// one). The check sees another file, and neither the check nor its data
// pass says "文件已损坏" any more.
TEST_F(MountCheckWindowTest, AReextractedIntactCopyIsNotTakenForTheDamagedOne) {
  std::vector<test_packages::ZipEntry> entries = test_packages::PackageEntries("DATA", "Ahri");
  const std::string stored = "stored bytes that will not pass their checksum";
  entries.push_back({"DATA/Characters/Ahri/damaged.dds", stored, false});
  AddPackage("坏.zip", entries);
  const std::string path = sandbox_.GamePath("Game\\Skins\\坏.zip");
  const std::string intact = ReadBytes(path);
  std::string damaged = intact;
  damaged[damaged.find(stored) + 1] ^= 0x20;
  ASSERT_TRUE(test_support::WriteBytes(path, damaged));
  WIN32_FILE_ATTRIBUTE_DATA extracted;
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &extracted));
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), std::string(driver::kDefaultMountList) + "Skins\\坏.zip"));
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(program_.WaitReady());
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(driver::Click(window, mount_check_window::kDataPassId));
  ASSERT_TRUE(driver::WaitFor(
      [&] { return ItemText(GetDlgItem(window, mount_check_window::kProgressId)).find("含文件数据") != std::string::npos; },
      30000));
  ASSERT_GE(IndexOf(Findings(window), "坏.zip"), 0);
  ASSERT_TRUE(driver::Click(window, IDCANCEL));
  ASSERT_TRUE(driver::WaitFor([&] { return !IsWindow(window); }, 15000));

  // Extracted again, whole this time, with the time the archive stores.
  ASSERT_TRUE(sandbox_.RemovePackageFile("坏.zip"));
  ASSERT_TRUE(test_support::WriteBytes(path, intact));
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetFileTime(file, nullptr, nullptr, &extracted.ftLastWriteTime);
  CloseHandle(file);

  window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(IndexOf(Findings(window), "坏.zip"), -1);
  ASSERT_TRUE(driver::Click(window, mount_check_window::kDataPassId));
  ASSERT_TRUE(driver::WaitFor(
      [&] { return ItemText(GetDlgItem(window, mount_check_window::kProgressId)).find("含文件数据") != std::string::npos; },
      30000));
  EXPECT_EQ(IndexOf(Findings(window), "坏.zip"), -1);
  ASSERT_TRUE(driver::Click(window, IDCANCEL));
}

}  // namespace
