// The main window's own questions and menus in the real program: a second
// package of a champion at import and the marks of such pairs in the list,
// deletes that land in the Recycle Bin, the 方案 menu with its dialogs, and
// a mount list the game rewrote.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "app/app_messages.h"
#include "app/command_ids.h"
#include "app/hero_backup_dialog.h"
#include "app/mount_set_choice_dialog.h"
#include "app/mount_set_name_dialog.h"
#include "app/preview_window.h"
#include "base/file_system.h"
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

// Two packages of one champion dropped together: one question for the pair;
// No keeps both mounted, and both are marked.
TEST_F(MainWindowTest, BatchOfTwoPackagesOfOneHeroIsAskedAboutAndMarked) {
  StartReady();
  std::string a = MakePackage("一.zip", "Ahri");
  std::string b = MakePackage("二.zip", "Ahri");
  RECT r;
  GetWindowRect(program_.MainWindow(), &r);
  test_packages::DragFilesOnto(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, std::vector<std::string>{a, b});
  std::string question = Answer(IDNO);
  EXPECT_NE(question.find("一.zip"), std::string::npos) << question;
  EXPECT_NE(question.find("二.zip"), std::string::npos) << question;
  EXPECT_NE(question.find("九尾妖狐 - 阿狸"), std::string::npos) << question;
  EXPECT_TRUE(WaitState("一.zip", "挂载(冲突)"));
  EXPECT_TRUE(WaitState("二.zip", "挂载(冲突)"));
}

// 恢复挂载 and a mount set that would mount two packages of one champion
// ask first: Yes pauses the other (or leaves the later out of the set).
TEST_F(MainWindowTest, ResumeAndSetApplyAskAboutConflicts) {
  const std::string skins = sandbox_.GamePath("Game\\Skins\\");
  ASSERT_TRUE(test_packages::MakeZip(skins + "a.zip", test_packages::PackageEntries("DATA", "Ahri", "a")));
  ASSERT_TRUE(test_packages::MakeZip(skins + "b.zip", test_packages::PackageEntries("DATA", "Ahri", "b")));
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), std::string(driver::kDefaultMountList) + "Skins\\a.zip"));
  StartReady();
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListCell(RowOf("b.zip"), 2) == "九尾妖狐 - 阿狸"; }, 15000));
  CommandOn("b.zip", cmd::kResume);
  std::string question = Answer(IDYES);
  EXPECT_NE(question.find("a.zip"), std::string::npos) << question;
  EXPECT_EQ(Answer(IDOK), "恢复成功！");
  EXPECT_TRUE(WaitState("b.zip", "挂载"));
  EXPECT_TRUE(WaitState("a.zip", "未挂载"));

  ASSERT_TRUE(test_support::WriteBytes(sandbox_.ProgramPath("Config\\方案.ini"), "[两个]\r\n值=a.zip|b.zip\r\n"));
  program_.PostToMain(msg::kSetsChanged);
  program_.Command(cmd::kFirstSet);
  question = Answer(IDYES);
  EXPECT_NE(question.find("b.zip"), std::string::npos) << question;
  EXPECT_TRUE(WaitState("a.zip", "挂载"));
  EXPECT_TRUE(WaitState("b.zip", "未挂载"));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip");
}

// 帮助 → 复制诊断信息: the facts support needs on the clipboard, the
// operations of the log among them, and the player's user name (the
// profile folder's name) kept out of the game folder's path.
TEST_F(MainWindowTest, DiagnosticsAreCopiedWithTheUserNameMasked) {
  sandbox_.AddPackageFile("a.zip");
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), std::string(driver::kDefaultMountList) + "Skins\\a.zip"));
  // The sandbox's own folder stands for the player's profile folder.
  const std::string root = sandbox_.Root();
  const std::string user = root.substr(root.find_last_of('\\') + 1);
  char saved[MAX_PATH] = {};
  GetEnvironmentVariableA("USERPROFILE", saved, sizeof saved);
  SetEnvironmentVariableA("USERPROFILE", ("C:\\Users\\" + user).c_str());
  StartReady();
  SetEnvironmentVariableA("USERPROFILE", saved);
  CommandOn("a.zip", cmd::kPause);
  EXPECT_EQ(Answer(IDOK), "暂停成功！");
  // The operation's line is written once its box is answered.
  EXPECT_TRUE(driver::WaitFor(
      [&] { return ReadBytes(sandbox_.ProgramPath("Config\\日志.txt")).find("\t暂停挂载\ta.zip\t完成") != std::string::npos; },
      15000));
  program_.Command(cmd::kCopyDiagnostics);
  EXPECT_EQ(Answer(IDOK), "诊断信息已复制到剪贴板，可以粘贴到反馈或论坛帖子中。\r\n（其中的游戏路径已隐去您的用户名。）");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  std::string copied = data ? files::Narrow(static_cast<const wchar_t*>(GlobalLock(data))) : "";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  for (const char* expected : {"版本：2.7.1", "ANSI 代码页：936", "DPI：", "皮肤包：1 个，挂载 0 个，冲突 0 个", "\t暂停挂载\ta.zip\t完成",
                               "<用户名>"}) {
    EXPECT_NE(copied.find(expected), std::string::npos) << expected << "\n" << copied;
  }
  EXPECT_EQ(copied.find(user), std::string::npos) << copied;
  EXPECT_NE(ReadBytes(sandbox_.ProgramPath("Config\\日志.txt")).find("\t暂停挂载\ta.zip\t完成"), std::string::npos);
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
  ASSERT_TRUE(sandbox_.RemovePackageFile("a.zip"));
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

// The dialog works on the sets it showed: the sets changing while it is
// open (another window of the player's, or a save queued before) cannot
// make the player's choice delete another set.
TEST_F(MainWindowTest, SetDialogDeletesTheSetItShowed) {
  const std::string sets = sandbox_.ProgramPath("Config\\方案.ini");
  ASSERT_TRUE(test_support::WriteBytes(sets, "[甲]\r\n值=a.zip\r\n[乙]\r\n值=b.zip\r\n"));
  StartReady();
  program_.Command(cmd::kDeleteSet);
  HWND dialog = program_.WaitDialog(mount_set_choice_dialog::kTitle);
  ASSERT_NE(dialog, nullptr);
  // 甲 goes from the file behind the dialog's back, and the window hears of it.
  ASSERT_TRUE(test_support::WriteBytes(sets, "[乙]\r\n值=b.zip\r\n[丙]\r\n值=c.zip\r\n"));
  program_.PostToMain(msg::kSetsChanged);
  ASSERT_TRUE(program_.Sync());
  SendDlgItemMessageA(dialog, mount_set_choice_dialog::kListId, LB_SETCURSEL, 0, 0);  // 甲, as shown
  ASSERT_TRUE(program_.Press(dialog, IDOK));
  // The removal runs on the operation worker; a job queued behind it shows
  // when it has run.
  program_.Command(cmd::kUndoRepair);
  EXPECT_EQ(Answer(IDOK), "没有可以撤销的修复。");
  EXPECT_NE(ReadBytes(sets).find("[乙]"), std::string::npos);
  EXPECT_NE(ReadBytes(sets).find("[丙]"), std::string::npos);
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
  EXPECT_EQ(Answer(IDYES), "挂载列表被改动过（可能是游戏更新或修复），以下 2 个皮肤已不再挂载：\r\n\r\na.zip\r\nb.zip\r\n\r\n是否重新挂载？");
  ASSERT_TRUE(program_.WaitReady());
  EXPECT_TRUE(WaitState("a.zip", "挂载"));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip\r\nSkins\\b.zip");

  // Rewritten again; this time the answer is No, and the next start asks
  // nothing.
  program_.Command(cmd::kExit);
  ASSERT_TRUE(program_.WaitExit(10000));
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), driver::kDefaultMountList));
  ASSERT_TRUE(program_.Start());
  EXPECT_EQ(Answer(IDNO), "挂载列表被改动过（可能是游戏更新或修复），以下 2 个皮肤已不再挂载：\r\n\r\na.zip\r\nb.zip\r\n\r\n是否重新挂载？");
  ASSERT_TRUE(program_.WaitReady());
  program_.Command(cmd::kExit);
  ASSERT_TRUE(program_.WaitExit(10000));
  StartReady();
  // Every message the start posted, the question's among them, has been
  // handled: a question would be open now.
  ASSERT_TRUE(program_.Sync());
  EXPECT_TRUE(program_.MessageBoxes().empty());
  EXPECT_EQ(MountList(), driver::kDefaultMountList);
}

// A game update that changes a file a mounted package covers and rewrites
// the list, as the game's repair does: one question at the next start, not
// two; 是 mounts again what the update left alone and pauses what it
// touched, whose row says so until the player resumes it.
TEST_F(MainWindowTest, AGameUpdateIsAskedAboutOnceAndWhatItTouchedIsPaused) {
  const std::string texture = sandbox_.GamePath("Game\\DATA\\Characters\\Ahri\\Ahri.dds");
  ASSERT_TRUE(test_support::WriteBytes(texture, "the game's texture"));
  auto ahri = test_packages::PackageEntries("DATA", "Ahri");
  ahri.push_back({"DATA/Characters/Ahri/Ahri.dds", "the skin's texture"});
  ASSERT_TRUE(test_packages::MakeZip(sandbox_.GamePath("Game\\Skins\\阿狸.zip"), ahri));
  ASSERT_TRUE(test_packages::MakeZip(sandbox_.GamePath("Game\\Skins\\安妮.zip"),
                                     test_packages::PackageEntries("DATA", "Annie")));
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), std::string(driver::kDefaultMountList) +
                                                                     "Skins\\阿狸.zip\r\nSkins\\安妮.zip"));
  StartReady();
  ASSERT_TRUE(WaitState("阿狸.zip", "挂载"));
  ASSERT_TRUE(program_.Sync());
  program_.Command(cmd::kExit);
  ASSERT_TRUE(program_.WaitExit(10000));

  // The update, later than the file system's clock step.
  Sleep(50);
  ASSERT_TRUE(test_support::WriteBytes(texture, "the new version's texture"));
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), driver::kDefaultMountList));
  ASSERT_TRUE(program_.Start());
  const std::string asked = Answer(IDYES);
  EXPECT_NE(asked.find("以下 2 个皮肤已不再挂载"), std::string::npos) << asked;
  EXPECT_NE(asked.find("游戏更新改动了以下 1 个皮肤包覆盖的文件，它们可能显示异常或导致游戏出错：\r\n\r\n阿狸.zip（九尾妖狐 - 阿狸）"),
            std::string::npos)
      << asked;
  ASSERT_TRUE(program_.WaitReady());
  EXPECT_TRUE(WaitState("安妮.zip", "挂载"));
  EXPECT_TRUE(WaitState("阿狸.zip", "未挂载(游戏已更新)"));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\安妮.zip");
  ASSERT_TRUE(program_.Sync());
  EXPECT_TRUE(program_.MessageBoxes().empty()) << "asked twice";

  CommandOn("阿狸.zip", cmd::kResume);
  EXPECT_EQ(Answer(IDOK), "恢复成功！");
  EXPECT_TRUE(WaitState("阿狸.zip", "挂载"));
}

// A Yes that could not be carried out (the game held the list) is asked
// again once the list can be written: the names are "asked" only while
// their answer is being carried out.
TEST_F(MainWindowTest, MountsTheGameTookAwayAreOfferedAgainAfterAFailedYes) {
  sandbox_.AddPackageFile("a.zip");
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.ProgramPath("Config\\挂载记录.txt"), "Skins\\a.zip\r\n"));
  HANDLE held = CreateFileA(sandbox_.MountListPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(program_.Start());
  EXPECT_NE(Answer(IDYES).find("a.zip"), std::string::npos);
  EXPECT_EQ(Answer(IDOK), "重新挂载失败！无法写入游戏的挂载列表ClientZips.txt，请先关闭游戏。");
  CloseHandle(held);
  ASSERT_TRUE(program_.WaitReady());
  program_.Command(cmd::kRefresh);
  EXPECT_NE(Answer(IDYES).find("a.zip"), std::string::npos);
  EXPECT_TRUE(WaitState("a.zip", "挂载"));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip");
}

// --- the end of the program while operations run -----------------------------------

// A package in the Skins folder, mounted, whose "移至DATA" replaces the
// game's own files under Game\DATA\Particles and takes a moment: many files
// and a large one, so that the end of the program meets it midway.
class EndingTest : public MainWindowTest {
 protected:
  static constexpr int kFiles = 40;
  void SetUp() override {
    MainWindowTest::SetUp();
    std::vector<test_packages::ZipEntry> entries = test_packages::PackageEntries("DATA", "Garen", "big");
    std::string payload(12 << 20, '\0');
    for (size_t i = 0; i < payload.size(); i += 4096) payload[i] = static_cast<char>(i >> 12);
    entries.push_back({"DATA/Particles/payload.bin", payload, false});
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "Game\\DATA\\Particles\\p" + std::to_string(i) + ".troybin";
      ASSERT_TRUE(test_support::MakeFolders(sandbox_.GamePath("Game\\DATA\\Particles")));
      ASSERT_TRUE(test_support::WriteBytes(sandbox_.GamePath(name), "stock " + std::to_string(i)));
      entries.push_back({"DATA/Particles/p" + std::to_string(i) + ".troybin", "new " + std::to_string(i), false});
    }
    std::string archive = sandbox_.GamePath("Game\\Skins\\大.zip");
    ASSERT_TRUE(test_packages::MakeZip(archive, entries));
    ASSERT_TRUE(test_support::WriteBytes(sandbox_.GamePath("Game\\Skins\\b.zip"), ReadBytes(archive)));
    ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(),
                                         std::string(driver::kDefaultMountList) + "Skins\\大.zip\r\nSkins\\b.zip"));
    payload_ = payload;
  }
  // Game\DATA\Particles as "移至DATA" leaves it: all stock, or all new.
  std::string ParticlesState() {
    int stock = 0, fresh = 0;
    for (int i = 0; i < kFiles; ++i) {
      std::string bytes = ReadBytes(sandbox_.GamePath("Game\\DATA\\Particles\\p" + std::to_string(i) + ".troybin"));
      if (bytes == "stock " + std::to_string(i)) ++stock;
      if (bytes == "new " + std::to_string(i)) ++fresh;
    }
    bool payload = ReadBytes(sandbox_.GamePath("Game\\DATA\\Particles\\payload.bin")) == payload_;
    if (stock == kFiles && !test_support::FileExists(sandbox_.GamePath("Game\\DATA\\Particles\\payload.bin"))) {
      return "stock";
    }
    if (fresh == kFiles && payload) return "merged";
    return "mixed: " + std::to_string(stock) + " stock, " + std::to_string(fresh) + " new, payload " +
           (payload ? "new" : "not new");
  }
  bool JournalLeft() { return test_support::FolderExists(sandbox_.ProgramPath("Config\\移至DATA进行中")); }

  std::string payload_;
};

// 退出 while "移至DATA" runs and a pause waits behind it: the window goes
// at once, both finish, then the program ends.
TEST_F(EndingTest, ExitWaitsForTheRunningOperationAndTheQueue) {
  StartReady();
  CommandOn("大.zip", cmd::kMoveToData);
  CommandOn("b.zip", cmd::kPause);
  // A preview is open; it goes with the window, not only when the program ends.
  program_.Command(cmd::kPreview);
  ASSERT_TRUE(program_.WaitWindow(preview_window::kClassName, 10000));
  program_.Command(cmd::kExit);
  EXPECT_TRUE(driver::WaitFor([&] { return !program_.Running() || !program_.Visible(); }, 5000));
  EXPECT_TRUE(driver::WaitFor(
      [&] { return !program_.Running() || !program_.WaitWindow(preview_window::kClassName, 0); }, 5000));
  // The pause's own box comes, and is answered, on the way out.
  auto box = program_.WaitMessageBox(60000);
  if (box) {
    EXPECT_EQ(box->text, "暂停成功！");
    program_.Press(box->hwnd, IDOK);
  }
  DWORD code = 1;
  ASSERT_TRUE(program_.WaitExit(60000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ParticlesState(), "merged");
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\大.zip\r\n");
  EXPECT_FALSE(JournalLeft());
}

// Log-off or shut-down while "移至DATA" runs: Windows is asked to wait, the
// window goes, the move finishes, then the program ends.
TEST_F(EndingTest, SessionEndWaitsForTheRunningOperation) {
  StartReady();
  CommandOn("大.zip", cmd::kMoveToData);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.StatusText().find("正在移至DATA") != std::string::npos; }, 30000));
  DWORD_PTR answer = 1;
  ASSERT_NE(SendMessageTimeoutA(program_.MainWindow(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                                5000, &answer),
            0);
  EXPECT_EQ(answer, 0u) << "the program must ask Windows to wait";
  EXPECT_TRUE(driver::WaitFor([&] { return !program_.Running() || !program_.Visible(); }, 5000));
  DWORD code = 1;
  ASSERT_TRUE(program_.WaitExit(60000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ParticlesState(), "merged");
  EXPECT_FALSE(JournalLeft());
}

// Killed at any moment of the way out (Task Manager, a power cut): the next
// start rolls the half-done "移至DATA" back before anything else and says so
// once; the game is never left half merged.
TEST_F(EndingTest, KilledWhileFinishingLeavesTheGameWhole) {
  std::mt19937 random(1216);
  int rolledBack = 0;
  for (int round = 0; round < 3; ++round) {
    StartReady();
    CommandOn("大.zip", cmd::kMoveToData);
    program_.Command(cmd::kExit);
    Sleep(static_cast<DWORD>(random() % 900));
    program_.Kill();

    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(program_.WaitReady());
    // The start's chores (the roll-back among them) run on the operation
    // worker; a job queued now answers after them.
    program_.Command(cmd::kUndoRepair);
    std::string told = Answer(IDOK);
    if (told != "没有可以撤销的修复。") {
      EXPECT_NE(told.find("没有完成"), std::string::npos) << told;
      ++rolledBack;
      EXPECT_EQ(Answer(IDOK), "没有可以撤销的修复。");
    }
    std::string state = ParticlesState();
    EXPECT_TRUE(state == "stock" || state == "merged") << "round " << round << ": " << state;
    EXPECT_FALSE(JournalLeft());
    // Back to the stock files for the next round.
    program_.Command(cmd::kExit);
    ASSERT_TRUE(program_.WaitExit(30000));
    for (int i = 0; i < kFiles; ++i) {
      test_support::WriteBytes(sandbox_.GamePath("Game\\DATA\\Particles\\p" + std::to_string(i) + ".troybin"),
                               "stock " + std::to_string(i));
    }
    DeleteFileA(sandbox_.GamePath("Game\\DATA\\Particles\\payload.bin").c_str());
    // That reset is no game update: the program's record of the game's
    // files starts afresh, as at a first start.
    test_support::RemoveTree(sandbox_.ProgramPath("Config\\游戏文件记录"));
  }
  RecordProperty("rolled_back", rolledBack);
}

// "恢复英雄数据…": the player's own files that an import moved aside come
// back from the dialog, and the folder they replace becomes a backup.
TEST_F(MainWindowTest, HeroDataComesBackFromItsBackup) {
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.GamePath("Game\\DATA\\Characters\\Ahri\\mine.dds"), "mine"));
  StartReady();
  Drop(MakePackage("a.zip", "Ahri"));
  ASSERT_TRUE(WaitState("a.zip", "挂载"));
  EXPECT_FALSE(FileExists(sandbox_.GamePath("Game\\DATA\\Characters\\Ahri\\mine.dds")));

  program_.Command(cmd::kRestoreHeroData);
  HWND dialog = program_.WaitDialog(hero_backup_dialog::kTitle);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendDlgItemMessageA(dialog, hero_backup_dialog::kListId, LB_GETCOUNT, 0, 0), 1);
  ASSERT_TRUE(program_.Press(dialog, IDOK));
  std::string told = Answer(IDOK);
  EXPECT_NE(told.find("已把"), std::string::npos) << told;
  EXPECT_EQ(ReadBytes(sandbox_.GamePath("Game\\DATA\\Characters\\Ahri\\mine.dds")), "mine");
}

// No Recycle Bin (the program started with none): the player is asked
// before anything is deleted for good, and a No keeps the package and its
// line.
TEST_F(MainWindowTest, DeleteWithoutARecycleBinAsksFirst) {
  char saved[4096] = {};
  GetEnvironmentVariableA("XDG_DATA_HOME", saved, sizeof saved);
  SetEnvironmentVariableA("XDG_DATA_HOME", test_support::kNoRecycleBinDataHome);
  sandbox_.AddPackageFile("a.zip");
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), std::string(driver::kDefaultMountList) + "Skins\\a.zip"));
  StartReady();
  SetEnvironmentVariableA("XDG_DATA_HOME", saved);
  CommandOn("a.zip", cmd::kDelete);
  EXPECT_EQ(Answer(IDYES), "是否删除此皮肤？");
  auto question = program_.WaitMessageBox(15000);
  ASSERT_TRUE(question.has_value());
  EXPECT_EQ(question->text, "皮肤包“a.zip”无法放入回收站，是否永久删除？");
  EXPECT_TRUE(question->hasYes && question->hasNo);
  program_.Press(question->hwnd, IDNO);
  ASSERT_TRUE(program_.Sync());
  EXPECT_TRUE(FileExists(sandbox_.GamePath("Game\\Skins\\a.zip")));
  EXPECT_TRUE(WaitState("a.zip", "挂载"));

  CommandOn("a.zip", cmd::kDelete);
  EXPECT_EQ(Answer(IDYES), "是否删除此皮肤？");
  EXPECT_EQ(Answer(IDYES), "皮肤包“a.zip”无法放入回收站，是否永久删除？");
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 0; }, 15000));
  EXPECT_FALSE(FileExists(sandbox_.GamePath("Game\\Skins\\a.zip")));
  EXPECT_EQ(MountList(), driver::kDefaultMountList);
}

// The list held by the game without sharing: nothing is known of it, the
// rows claim nothing, and a change fails without writing.
TEST_F(MainWindowTest, ListThatCannotBeReadIsNeverTakenForAnEmptyOne) {
  sandbox_.AddPackageFile("a.zip");
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), std::string(driver::kDefaultMountList) + "Skins\\a.zip"));
  StartReady();
  HANDLE held = test_support::HoldAlone(sandbox_.MountListPath());
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  program_.Command(cmd::kRefresh);
  EXPECT_TRUE(WaitState("a.zip", "无法读取"));
  CommandOn("a.zip", cmd::kPause);
  EXPECT_EQ(Answer(IDOK), "操作失败！");
  CloseHandle(held);
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip");
}

}  // namespace
