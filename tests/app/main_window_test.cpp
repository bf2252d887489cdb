// The main window's own questions and menus in the real program: a second
// package of a champion at import and the marks of such pairs in the list,
// deletes that land in the Recycle Bin, the 方案 menu with its dialogs, and
// a mount list the game rewrote.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/mount_set_choice_dialog.h"
#include "app/mount_set_name_dialog.h"
#include "tests/driver/program_driver.h"
#include "tests/packages/file_drag.h"
#include "tests/packages/zip_maker.h"

namespace {

using driver::Program;
using driver::Sandbox;
using test_support::FileExists;
using test_support::ReadBytes;

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
  }
  void StartReady() {
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(program_.WaitReady());
  }

  std::string MakePackage(const std::string& fileName, const std::string& hero) {
    std::string path = sandbox_.Root() + "\\" + fileName;
    EXPECT_TRUE(test_packages::MakeZip(path, test_packages::PackageEntries("DATA", hero, fileName)));
    return path;
  }
  void Drop(const std::string& path) {
    RECT r;
    GetWindowRect(program_.MainWindow(), &r);
    test_packages::DragFilesOnto(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, std::vector<std::string>{path});
  }
  int RowOf(const std::string& name) { return program_.RowOf(name); }
  bool WaitState(const std::string& name, const std::string& state) { return program_.WaitRowState(name, state); }
  // The next box: its text, answered with `button`.
  std::string Answer(int button) {
    auto box = program_.WaitMessageBox(15000);
    if (!box) return "<no box>";
    program_.Press(box->hwnd, button);
    return box->text;
  }
  void CommandOn(const std::string& name, int command) {
    ASSERT_TRUE(program_.SelectRow(RowOf(name)));
    program_.Command(command);
  }
  std::string MountList() { return ReadBytes(sandbox_.MountListPath()); }

  Sandbox sandbox_;
  Program program_{sandbox_};
};

TEST_F(MainWindowTest, SecondPackageOfAChampionAsksAndTheListMarksThePair) {
  StartReady();
  Drop(MakePackage("a.zip", "Ahri"));
  ASSERT_TRUE(WaitState("a.zip", "挂载"));
  Drop(MakePackage("b.zip", "Ahri"));
  EXPECT_EQ(Answer(IDYES), "已挂载同一英雄的皮肤包：a.zip，是否暂停它？");
  ASSERT_TRUE(WaitState("b.zip", "挂载"));
  EXPECT_TRUE(WaitState("a.zip", "未挂载"));

  Drop(MakePackage("c.zip", "Ahri"));
  EXPECT_EQ(Answer(IDNO), "已挂载同一英雄的皮肤包：b.zip，是否暂停它？");
  ASSERT_TRUE(WaitState("c.zip", "挂载(冲突)"));
  EXPECT_TRUE(WaitState("b.zip", "挂载(冲突)"));
  EXPECT_NE(MountList().find("Skins\\b.zip\r\nSkins\\c.zip"), std::string::npos);

  // Pausing one of the pair clears the mark on the other.
  CommandOn("c.zip", cmd::kPause);
  EXPECT_EQ(Answer(IDOK), "暂停成功！");
  EXPECT_TRUE(WaitState("b.zip", "挂载"));
}

// Under Wine the Recycle Bin is the desktop's trash folder of the user.
TEST_F(MainWindowTest, DeletedPackageCanBeTakenBackFromTheRecycleBin) {
  const std::string trash = driver::RecycleBinFolder();
  ASSERT_FALSE(trash.empty());
  const std::string name = "回收-" + std::to_string(GetCurrentProcessId()) + ".zip";
  const std::string trashed = trash + "\\files\\" + name;
  StartReady();
  Drop(MakePackage(name, "Annie"));
  ASSERT_TRUE(WaitState(name, "挂载"));
  const std::string bytes = ReadBytes(sandbox_.GamePath("Game\\Skins\\" + name));
  CommandOn(name, cmd::kDelete);
  EXPECT_EQ(Answer(IDYES), "是否删除此皮肤？");
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 0; }, 15000));
  EXPECT_EQ(ReadBytes(trashed), bytes);

  // Taken back: the next refresh lists it again.
  ASSERT_TRUE(MoveFileA(trashed.c_str(), sandbox_.GamePath("Game\\Skins\\" + name).c_str()));
  DeleteFileA((trash + "\\info\\" + name + ".trashinfo").c_str());
  program_.Command(cmd::kRefresh);
  EXPECT_TRUE(WaitState(name, "未挂载"));
}

// "保存当前方案…", a set chosen from the 方案 menu, "删除方案…".
TEST_F(MainWindowTest, MountSetsAreSavedSwitchedAndDeleted) {
  sandbox_.AddPackageFile("a.zip");
  sandbox_.AddPackageFile("b.zip");
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(),
                                       std::string(driver::kDefaultMountList) + "Skins\\a.zip\r\nSkins\\b.zip"));
  StartReady();
  auto saveAs = [&](const std::string& name) {
    program_.Command(cmd::kSaveSet);
    HWND dialog = program_.WaitDialog(mount_set_name_dialog::kTitle);
    ASSERT_NE(dialog, nullptr);
    SendDlgItemMessageA(dialog, mount_set_name_dialog::kNameId, WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(name.c_str()));
    ASSERT_TRUE(program_.Press(dialog, IDOK));
    ASSERT_TRUE(driver::WaitFor([&] { return program_.StatusText() == "已保存方案“" + name + "”"; }, 5000));
  };
  saveAs("两个");
  CommandOn("b.zip", cmd::kPause);
  EXPECT_EQ(Answer(IDOK), "暂停成功！");
  saveAs("只有a");

  program_.Command(cmd::kFirstSet);  // "两个", the first saved
  ASSERT_TRUE(WaitState("b.zip", "挂载"));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip\r\nSkins\\b.zip");
  program_.Command(cmd::kFirstSet + 1);
  ASSERT_TRUE(WaitState("b.zip", "未挂载"));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip");

  // A set naming a package that is gone mounts the rest and says which.
  DeleteFileA(sandbox_.GamePath("Game\\Skins\\a.zip").c_str());
  program_.Command(cmd::kFirstSet);
  std::string missing = Answer(IDOK);
  EXPECT_NE(missing.find("a.zip"), std::string::npos);
  EXPECT_NE(missing.find("未能挂载"), std::string::npos);
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\b.zip");

  program_.Command(cmd::kDeleteSet);
  HWND dialog = program_.WaitDialog(mount_set_choice_dialog::kTitle);
  ASSERT_NE(dialog, nullptr);
  SendDlgItemMessageA(dialog, mount_set_choice_dialog::kListId, LB_SETCURSEL, 0, 0);
  ASSERT_TRUE(program_.Press(dialog, IDOK));
  std::string sets = sandbox_.ProgramPath("Config\\方案.ini");
  EXPECT_TRUE(driver::WaitFor([&] { return ReadBytes(sets).find("[两个]") == std::string::npos; }, 5000));
  EXPECT_NE(ReadBytes(sets).find("[只有a]"), std::string::npos);
}

// The game's repair rewrote the list while the program was not running: at
// start the program offers the mounts back; Yes puts them back, No is
// remembered.
TEST_F(MainWindowTest, ListTheGameRewroteIsOfferedBackAtStart) {
  sandbox_.AddPackageFile("a.zip");
  sandbox_.AddPackageFile("b.zip");
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.ProgramPath("Config\\挂载记录.txt"),
                                       "Skins\\a.zip\r\nSkins\\b.zip\r\n"));
  // The question comes as soon as the list is first shown; while it is open
  // the window takes no input.
  ASSERT_TRUE(program_.Start());
  EXPECT_EQ(Answer(IDYES), "挂载列表已被游戏更新或修复覆盖，2 个皮肤已失效，是否重新挂载？");
  ASSERT_TRUE(program_.WaitReady());
  EXPECT_TRUE(WaitState("a.zip", "挂载"));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip\r\nSkins\\b.zip");

  // Rewritten again; this time the answer is No, and the next start asks
  // nothing.
  program_.Command(cmd::kExit);
  ASSERT_TRUE(program_.WaitExit(10000));
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), driver::kDefaultMountList));
  ASSERT_TRUE(program_.Start());
  EXPECT_EQ(Answer(IDNO), "挂载列表已被游戏更新或修复覆盖，2 个皮肤已失效，是否重新挂载？");
  ASSERT_TRUE(program_.WaitReady());
  program_.Command(cmd::kExit);
  ASSERT_TRUE(program_.WaitExit(10000));
  StartReady();
  Sleep(1000);
  EXPECT_TRUE(program_.MessageBoxes().empty());
  EXPECT_EQ(MountList(), driver::kDefaultMountList);
}

}  // namespace
