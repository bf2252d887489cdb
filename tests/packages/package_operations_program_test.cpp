// The package operations in the real program: files dragged onto the main
// window from this process, menu commands and the Delete key on the list,
// the messages the program shows and the game folder it leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "app/command_ids.h"
#include "tests/driver/program_driver.h"
#include "base/file_system.h"
#include "tests/packages/file_drag.h"
#include "tests/packages/zip_maker.h"
#include "tests/support/files.h"

namespace {

using driver::Program;
using driver::Sandbox;
using test_support::FileExists;
using test_support::ReadBytes;

// The newest dated backup of a champion's data folder
// (Config\角色备份\<hero>\<date-time>); empty when there is none.
std::string NewestBackup(const Sandbox& sandbox, const std::string& hero) {
  std::string folder = sandbox.ProgramPath("Config\\角色备份\\" + hero);
  std::string newest;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(files::WidePath(folder + "\\2*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return {};
  do {
    std::string name = files::Narrow(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name > newest) newest = name;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return newest.empty() ? std::string() : folder + "\\" + newest;
}

class PackageOperationsTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(program_.WaitReady());
  }

  // A package archive made in the sandbox, outside the game folder.
  std::string MakePackage(const std::string& fileName, const std::string& root, const std::string& hero) {
    std::string path = sandbox_.Root() + "\\" + fileName;
    EXPECT_TRUE(test_packages::MakeZip(path, test_packages::PackageEntries(root, hero)));
    return path;
  }

  void Drop(const std::vector<std::string>& paths) {
    RECT r;
    GetWindowRect(program_.MainWindow(), &r);
    POINT center = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    test_packages::DragFilesOnto(center, paths);
  }

  // The one message box that comes next; answered with `button`.
  std::optional<driver::MessageBoxInfo> Answer(int button, DWORD ms = 15000) {
    auto box = program_.WaitMessageBox(ms);
    if (box) program_.Press(box->hwnd, button);
    return box;
  }

  bool WaitRows(int rows) {
    return driver::WaitFor([&] { return program_.ListRowCount() == rows; }, 15000);
  }

  std::string MountList() { return ReadBytes(sandbox_.MountListPath()); }

  int RowOf(const std::string& name) { return program_.RowOf(name); }
  bool WaitState(const std::string& name, const std::string& state) { return program_.WaitRowState(name, state); }
  // Selects the package's row and gives the command, as the context menu does.
  void CommandOn(const std::string& name, int command) {
    ASSERT_TRUE(program_.SelectRow(RowOf(name)));
    program_.Command(command);
  }
  // The text of the next box, answered with OK.
  std::string NextBoxText() {
    auto box = Answer(IDOK);
    return box ? box->text : "<no box>";
  }
  // A package whose last entry fails its checksum.
  std::string MakeDamagedPackage(const std::string& fileName) {
    std::string path = sandbox_.Root() + "\\" + fileName;
    auto entries = test_packages::PackageEntries("DATA", "Ahri");
    const std::string damaged = "stored bytes that will not pass their checksum";
    entries.push_back({"DATA/Characters/Ahri/damaged.dds", damaged, false});
    EXPECT_TRUE(test_packages::MakeZip(path, entries));
    std::string bytes = ReadBytes(path);
    bytes[bytes.find(damaged) + 1] ^= 0x20;
    EXPECT_TRUE(test_support::WriteBytes(path, bytes));
    return path;
  }
  // Holds a file open without sharing, as the running game holds its archives.
  HANDLE HoldOpen(const std::string& path) { return test_support::HoldAlone(path); }

  Sandbox sandbox_;
  Program program_{sandbox_};
};

TEST_F(PackageOperationsTest, DroppedPackageIsCopiedMountedAndListed) {
  std::string package = MakePackage("阿狸-星之守护者.zip", "Game/DATA", "Ahri");
  Drop({package});
  ASSERT_TRUE(WaitRows(1));
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListCell(0, 3) == "挂载"; }, 5000));
  EXPECT_EQ(program_.ListCell(0, 1), "阿狸-星之守护者.zip");
  EXPECT_EQ(program_.ListCell(0, 2), "九尾妖狐 - 阿狸");
  EXPECT_EQ(ReadBytes(sandbox_.GamePath("Game\\Skins\\阿狸-星之守护者.zip")), ReadBytes(package));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\阿狸-星之守护者.zip");
  EXPECT_TRUE(program_.MessageBoxes().empty());
}

TEST_F(PackageOperationsTest, RefusedDropsSayWhyAndChangeNothing) {
  std::string package = MakePackage("garen.zip", "DATA", "Garen");
  Drop({package});
  ASSERT_TRUE(WaitRows(1));
  std::string listBefore = MountList();

  Drop({package});  // the same package again
  auto box = Answer(IDOK);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "挂载包存在，不能重复挂载！");
  EXPECT_TRUE(box->errorIcon);

  std::string rar = sandbox_.Root() + "\\skin.zip.rar";
  test_support::WriteBytes(rar, "Rar!");
  Drop({rar});
  box = Answer(IDOK);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "请放入后缀为“zip”的文件！");

  EXPECT_EQ(MountList(), listBefore);
  EXPECT_EQ(program_.ListRowCount(), 1);
}

TEST_F(PackageOperationsTest, BatchOfTwoIsImportedTogether) {
  Drop({MakePackage("a.zip", "DATA", "Annie"), MakePackage("b.zip", "Game/DATA", "Yasuo")});
  ASSERT_TRUE(WaitRows(2));
  EXPECT_NE(MountList().find("Skins\\a.zip"), std::string::npos);
  EXPECT_NE(MountList().find("Skins\\b.zip"), std::string::npos);
}

// 皮肤.zip (阿狸) is deleted, and another 皮肤.zip holding only Zed's files is
// copied into Skins by hand beside a mounted 阿狸 package: the row shows
// Zed, and nothing is marked as a conflict of one champion.
TEST_F(PackageOperationsTest, AHeroRecordFollowsThePackageFileThere) {
  Drop({MakePackage("皮肤.zip", "DATA", "Ahri")});
  ASSERT_TRUE(WaitState("皮肤.zip", "挂载"));
  EXPECT_EQ(program_.ListCell(RowOf("皮肤.zip"), 2), "九尾妖狐 - 阿狸");
  CommandOn("皮肤.zip", cmd::kDelete);
  ASSERT_TRUE(Answer(IDYES).has_value());
  ASSERT_TRUE(WaitRows(0));

  ASSERT_TRUE(test_packages::MakeZip(sandbox_.GamePath("Game\\Skins\\皮肤.zip"),
                                     test_packages::PackageEntries("DATA", "Zed")));
  ASSERT_TRUE(test_packages::MakeZip(sandbox_.GamePath("Game\\Skins\\阿狸.zip"),
                                     test_packages::PackageEntries("DATA", "Ahri")));
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(),
                                       std::string(driver::kDefaultMountList) + "Skins\\阿狸.zip\r\nSkins\\皮肤.zip"));
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(WaitRows(2));
  EXPECT_TRUE(driver::WaitFor([&] { return program_.ListCell(RowOf("皮肤.zip"), 2) == "影流之主 - 劫"; }, 15000))
      << program_.ListCell(RowOf("皮肤.zip"), 2);
  ASSERT_TRUE(program_.Sync());
  EXPECT_EQ(program_.ListCell(RowOf("皮肤.zip"), 3), "挂载");
  EXPECT_EQ(program_.ListCell(RowOf("阿狸.zip"), 3), "挂载");
}

// A chain of conflicts in one drop (a-b, b-c; a and c share nothing): 是 to
// "只挂载排在前面的一个" leaves out b alone.
TEST_F(PackageOperationsTest, YesToAChainOfConflictsLeavesOutOnlyTheOneBetween) {
  std::vector<std::string> dropped;
  for (int i = 0; i < 3; ++i) {
    std::string path = sandbox_.Root() + "\\" + std::string(1, static_cast<char>('a' + i)) + ".zip";
    ASSERT_TRUE(test_packages::MakeZip(path, test_packages::ChainedPackageEntries(i)));
    dropped.push_back(path);
  }
  Drop(dropped);
  auto question = Answer(IDYES);
  ASSERT_TRUE(question.has_value());
  EXPECT_NE(question->text.find("只挂载排在前面的一个"), std::string::npos) << question->text;
  ASSERT_TRUE(WaitRows(3));
  ASSERT_TRUE(WaitState("c.zip", "挂载"));
  EXPECT_TRUE(WaitState("a.zip", "挂载"));
  EXPECT_TRUE(WaitState("b.zip", "未挂载"));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip\r\nSkins\\c.zip");
}

TEST_F(PackageOperationsTest, PauseResumeAndRepairFromTheMenus) {
  Drop({MakePackage("a.zip", "DATA", "Annie")});
  ASSERT_TRUE(WaitRows(1));
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListCell(0, 3) == "挂载"; }, 5000));

  ASSERT_TRUE(program_.SelectRow(0));
  program_.Command(cmd::kPause);
  auto box = Answer(IDOK);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "暂停成功！");
  EXPECT_TRUE(box->infoIcon);
  EXPECT_TRUE(WaitState("a.zip", "未挂载"));
  EXPECT_EQ(MountList().find("Skins\\a.zip"), std::string::npos);

  ASSERT_TRUE(program_.SelectRow(0));
  program_.Command(cmd::kResume);
  box = Answer(IDOK);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "恢复成功！");
  EXPECT_TRUE(WaitState("a.zip", "挂载"));

  program_.Command(cmd::kRepairMountList);
  box = Answer(IDOK);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "修复完成！");
  EXPECT_EQ(MountList(), driver::kDefaultMountList);
  EXPECT_TRUE(WaitState("a.zip", "未挂载"));
}

TEST_F(PackageOperationsTest, ReadOnlyMountListMakesPauseAndRepairFail) {
  Drop({MakePackage("a.zip", "DATA", "Annie")});
  ASSERT_TRUE(WaitRows(1));
  std::string before = MountList();
  SetFileAttributesA(sandbox_.MountListPath().c_str(), FILE_ATTRIBUTE_READONLY);
  // A read-only list shows what the game reads from it (the package is
  // mounted), and a change of it cannot be written.
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListCell(0, 3) == "挂载"; }, 5000));
  ASSERT_TRUE(program_.SelectRow(0));
  program_.Command(cmd::kPause);
  auto resume = Answer(IDOK);
  program_.Command(cmd::kRepairMountList);
  auto repair = Answer(IDOK);
  SetFileAttributesA(sandbox_.MountListPath().c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(resume.has_value());
  EXPECT_EQ(resume->text, "操作失败！");
  EXPECT_TRUE(resume->errorIcon);
  ASSERT_TRUE(repair.has_value());
  EXPECT_EQ(repair->text, "修复失败！");
  EXPECT_TRUE(repair->errorIcon);
  EXPECT_EQ(MountList(), before);
}

TEST_F(PackageOperationsTest, DeleteKeyAsksAndRemovesFileAndLine) {
  Drop({MakePackage("a.zip", "DATA", "Annie")});
  ASSERT_TRUE(WaitRows(1));
  ASSERT_TRUE(program_.SelectRow(0));
  program_.KeyDownOnList(VK_DELETE);
  auto box = Answer(IDNO);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "是否删除此皮肤？");
  EXPECT_TRUE(box->hasYes && box->hasNo);
  Sleep(500);
  EXPECT_TRUE(FileExists(sandbox_.GamePath("Game\\Skins\\a.zip")));

  ASSERT_TRUE(program_.SelectRow(0));
  program_.KeyDownOnList(VK_DELETE);
  ASSERT_TRUE(Answer(IDYES).has_value());
  ASSERT_TRUE(WaitRows(0));
  EXPECT_FALSE(FileExists(sandbox_.GamePath("Game\\Skins\\a.zip")));
  EXPECT_EQ(MountList().find("Skins\\a.zip"), std::string::npos);
  EXPECT_TRUE(program_.EmptyPictureVisible());
}

// Imported into an empty list and paused in turn: the first line, with no
// line break in front of it, goes too; a line in other letter case counts
// as mounted and a pause takes it out.
TEST_F(PackageOperationsTest, PauseTakesOutEveryLineThatShowsAsMounted) {
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), ""));
  Drop({MakePackage("a.zip", "DATA", "Annie")});
  ASSERT_TRUE(WaitState("a.zip", "挂载"));
  Drop({MakePackage("b.zip", "DATA", "Garen")});
  ASSERT_TRUE(WaitState("b.zip", "挂载"));
  CommandOn("b.zip", cmd::kPause);
  EXPECT_EQ(NextBoxText(), "暂停成功！");
  CommandOn("a.zip", cmd::kPause);
  EXPECT_EQ(NextBoxText(), "暂停成功！");
  EXPECT_EQ(MountList(), "");
  EXPECT_TRUE(WaitState("a.zip", "未挂载"));

  sandbox_.AddPackageFile("c.zip");
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), "Skins\\C.ZIP\r\nAatrox.zip"));
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(WaitState("c.zip", "挂载"));
  CommandOn("c.zip", cmd::kPause);
  EXPECT_EQ(NextBoxText(), "暂停成功！");
  EXPECT_EQ(MountList(), "Aatrox.zip\r\n");
  EXPECT_TRUE(WaitState("c.zip", "未挂载"));
}

// Two resumes of one package given before the first has run add one line.
TEST_F(PackageOperationsTest, QueuedResumesAddOneLine) {
  std::string package = MakePackage("a.zip", "DATA", "Annie");
  Drop({package});
  ASSERT_TRUE(WaitState("a.zip", "挂载"));
  CommandOn("a.zip", cmd::kPause);
  EXPECT_EQ(NextBoxText(), "暂停成功！");
  // The operation worker waits on a box of its own meanwhile, so that both
  // resumes are queued before either runs.
  Drop({package});
  ASSERT_TRUE(program_.WaitMessageBox().has_value());
  CommandOn("a.zip", cmd::kResume);
  CommandOn("a.zip", cmd::kResume);
  EXPECT_EQ(NextBoxText(), "挂载包存在，不能重复挂载！");
  EXPECT_EQ(NextBoxText(), "恢复成功！");
  EXPECT_EQ(NextBoxText(), "该皮肤已经正常挂载！");
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip");
}

// A damaged package is not imported unless the player says so, alone or
// beside a good one; a hostile one is refused without a question.
TEST_F(PackageOperationsTest, DamagedPackageIsRefusedWhole) {
  std::string before = MountList();
  // Only a wrong checksum: asked, No (the default) imports nothing.
  Drop({MakeDamagedPackage("damaged.zip")});
  auto box = Answer(IDNO);
  ASSERT_TRUE(box.has_value());
  EXPECT_TRUE(box->questionIcon && box->hasYes && box->hasNo);
  EXPECT_NE(box->text.find("仍要导入吗？"), std::string::npos);
  EXPECT_NE(box->text.find("damaged.zip"), std::string::npos);
  EXPECT_NE(box->text.find("DATA/Characters/Ahri/damaged.dds"), std::string::npos);
  Drop({MakePackage("good.zip", "DATA", "Annie"), MakeDamagedPackage("damaged2.zip")});
  box = Answer(IDNO);
  ASSERT_TRUE(box.has_value());
  EXPECT_NE(box->text.find("damaged2.zip"), std::string::npos);
  EXPECT_TRUE(box->hasNo);
  // A name that climbs out of its folder: refused, no question, the entry named.
  std::string hostile = sandbox_.Root() + "\\escape.zip";
  auto entries = test_packages::PackageEntries("DATA", "Ahri");
  entries.push_back({"../../escape.txt", "x"});
  ASSERT_TRUE(test_packages::MakeZip(hostile, entries));
  Drop({hostile});
  box = Answer(IDOK);
  ASSERT_TRUE(box.has_value());
  EXPECT_TRUE(box->errorIcon && !box->hasYes);
  EXPECT_NE(box->text.find("文件名不安全，可能是恶意文件"), std::string::npos);
  EXPECT_NE(box->text.find("../../escape.txt"), std::string::npos);
  EXPECT_EQ(program_.ListRowCount(), 0);
  EXPECT_EQ(MountList(), before);
  EXPECT_FALSE(FileExists(sandbox_.GamePath("Game\\Skins\\good.zip")));
}

// The game holds a package open: "删除皮肤" says so and changes nothing;
// "全部删除" goes on past it and names it in one box.
TEST_F(PackageOperationsTest, PackageInUseIsNotRemoved) {
  Drop({MakePackage("a.zip", "DATA", "Annie"), MakePackage("b.zip", "DATA", "Garen")});
  ASSERT_TRUE(WaitRows(2));
  std::string before = MountList();
  HANDLE held = HoldOpen(sandbox_.GamePath("Game\\Skins\\a.zip"));
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  CommandOn("a.zip", cmd::kDelete);
  ASSERT_TRUE(Answer(IDYES).has_value());
  auto box = Answer(IDOK);
  ASSERT_TRUE(box.has_value());
  EXPECT_NE(box->text.find("a.zip"), std::string::npos);
  EXPECT_NE(box->text.find("请先关闭游戏"), std::string::npos);
  EXPECT_TRUE(box->errorIcon);
  EXPECT_EQ(MountList(), before);

  program_.Command(cmd::kDeleteAll);
  box = Answer(IDOK);
  CloseHandle(held);
  ASSERT_TRUE(box.has_value());
  EXPECT_NE(box->text.find("以下皮肤未能删除"), std::string::npos);
  EXPECT_NE(box->text.find("a.zip"), std::string::npos);
  EXPECT_EQ(box->text.find("b.zip"), std::string::npos);
  ASSERT_TRUE(WaitRows(1));
  EXPECT_TRUE(FileExists(sandbox_.GamePath("Game\\Skins\\a.zip")));
  EXPECT_FALSE(FileExists(sandbox_.GamePath("Game\\Skins\\b.zip")));
  EXPECT_EQ(MountList(), std::string(driver::kDefaultMountList) + "Skins\\a.zip\r\n");
}

// "移至DATA" of a package that cannot be unpacked whole copies nothing and
// says so; a good one says so in the status panel.
TEST_F(PackageOperationsTest, MoveToDataIsAllOrNothing) {
  sandbox_.AddPackageFile("damaged.zip", ReadBytes(MakeDamagedPackage("damaged.zip")));
  sandbox_.AddPackageFile("good.zip", ReadBytes(MakePackage("good.zip", "DATA", "Ahri")));
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(WaitRows(2));
  CommandOn("damaged.zip", cmd::kMoveToData);
  EXPECT_EQ(NextBoxText(), "移至DATA失败！游戏文件保持原样。");
  EXPECT_FALSE(test_support::FolderExists(sandbox_.GamePath("Game\\DATA\\Characters\\Ahri\\Skins")));
  CommandOn("good.zip", cmd::kMoveToData);
  EXPECT_TRUE(driver::WaitFor([&] { return program_.StatusText() == "已将 good.zip 移至DATA"; }, 15000));
  EXPECT_TRUE(FileExists(sandbox_.GamePath("Game\\DATA\\Characters\\Ahri\\Skins\\Ahri.dds")));
  EXPECT_TRUE(program_.MessageBoxes().empty());
}

// An import moves the champion's loose files into its backup instead of
// deleting them.
TEST_F(PackageOperationsTest, ImportKeepsTheChampionsLooseFilesInABackup) {
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.GamePath("Game\\DATA\\Characters\\Annie\\loose.dds"), "mine"));
  Drop({MakePackage("a.zip", "DATA", "Annie")});
  ASSERT_TRUE(WaitState("a.zip", "挂载"));
  EXPECT_FALSE(FileExists(sandbox_.GamePath("Game\\DATA\\Characters\\Annie\\loose.dds")));
  EXPECT_EQ(ReadBytes(NewestBackup(sandbox_, "Annie") + "\\loose.dds"), "mine");
}

// "修复挂载无效" can be taken back with "撤销修复".
TEST_F(PackageOperationsTest, RepairCanBeUndone) {
  Drop({MakePackage("a.zip", "DATA", "Annie")});
  ASSERT_TRUE(WaitState("a.zip", "挂载"));
  std::string before = MountList();
  program_.Command(cmd::kRepairMountList);
  EXPECT_EQ(NextBoxText(), "修复完成！");
  ASSERT_TRUE(WaitState("a.zip", "未挂载"));
  program_.Command(cmd::kUndoRepair);
  EXPECT_EQ(NextBoxText(), "撤销修复成功！已恢复修复前的挂载列表。");
  EXPECT_EQ(MountList(), before);
  EXPECT_TRUE(WaitState("a.zip", "挂载"));
}

// The delete question comes when the key is pressed, even while the
// operation worker is busy (here: waiting on a box of its own).
TEST_F(PackageOperationsTest, DeleteQuestionIsAskedAtOnce) {
  std::string package = MakePackage("a.zip", "DATA", "Annie");
  Drop({package});
  ASSERT_TRUE(WaitRows(1));
  Drop({package});  // the worker now waits on "挂载包存在，不能重复挂载！"
  ASSERT_TRUE(program_.WaitMessageBox().has_value());
  ASSERT_TRUE(program_.SelectRow(0));
  program_.KeyDownOnList(VK_DELETE);
  EXPECT_TRUE(driver::WaitFor(
      [&] {
        for (HWND box : program_.MessageBoxes()) {
          char text[256] = {};
          GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
          if (std::string(text) == "是否删除此皮肤？") return true;
        }
        return false;
      },
      5000));
}

// A file whose name GBK cannot hold (here with an emoji) would arrive with
// "?" in its name and could not be opened: it is refused by name.
TEST_F(PackageOperationsTest, DroppedNameWithAnEmojiIsRefusedByName) {
  std::string good = MakePackage("good.zip", "DATA", "Annie");
  std::wstring folder = files::Widen(sandbox_.Root());
  std::wstring emoji = folder + L"\\skin\U0001F600.zip";
  ASSERT_TRUE(CopyFileW(files::Widen(good).c_str(), emoji.c_str(), FALSE));
  RECT r;
  GetWindowRect(program_.MainWindow(), &r);
  test_packages::DragFilesOnto(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, std::vector<std::wstring>{emoji});
  auto box = Answer(IDOK);
  ASSERT_TRUE(box.has_value());
  EXPECT_NE(box->text.find("请重命名"), std::string::npos);
  EXPECT_NE(box->text.find("skin"), std::string::npos);
  EXPECT_TRUE(box->errorIcon);
  EXPECT_EQ(program_.ListRowCount(), 0);
  EXPECT_EQ(MountList(), driver::kDefaultMountList);
}

// Below deep program and game folders, a package whose entries pass 260
// characters is imported, moved into DATA, paused, resumed and removed.
TEST(LongPathTest, PackageWithLongEntriesWorksBelowDeepFolders) {
  const std::string deep = "C:\\mumian-e2e\\" + std::string(60, 'd') + "\\" + std::string(40, 'e');
  Sandbox sandbox(deep);
  sandbox.LayOutGame();
  sandbox.ConfigureProgram();
  const std::string particles =
      "DATA/Characters/Ahri/Skins/Skin27/Particles/" + std::string(66, 'p') + "/" + std::string(67, 'f') + ".dds";
  std::string package = sandbox.Root() + "\\long.zip";
  ASSERT_TRUE(test_packages::MakeZip(package, {{"DATA/Characters/Ahri/Skins/Skin27/", ""}, {particles, "long entry"}}));
  std::string dataFile = sandbox.GamePath("Game\\" + particles);
  for (char& c : dataFile) c = c == '/' ? '\\' : c;
  ASSERT_GT(dataFile.size(), 300u);
  ASSERT_GT(sandbox.ProgramPath("zip\\" + particles).size(), 260u);

  Program program(sandbox);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.WaitReady());
  RECT r;
  GetWindowRect(program.MainWindow(), &r);
  test_packages::DragFilesOnto(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, std::vector<std::string>{package});
  ASSERT_TRUE(driver::WaitFor([&] { return program.ListRowCount() == 1 && program.ListCell(0, 3) == "挂载"; }, 15000))
      << (program.MessageBoxes().empty() ? "" : "a box is open");
  ASSERT_TRUE(program.SelectRow(0));
  program.Command(cmd::kMoveToData);
  ASSERT_TRUE(driver::WaitFor([&] { return program.StatusText() == "已将 long.zip 移至DATA"; }, 15000));
  EXPECT_EQ(ReadBytes(dataFile), "long entry");

  auto answer = [&](const char* expected) {
    auto box = program.WaitMessageBox(15000);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, expected);
    program.Press(box->hwnd, IDOK);
  };
  ASSERT_TRUE(program.SelectRow(0));
  program.Command(cmd::kPause);
  answer("暂停成功！");
  ASSERT_TRUE(program.SelectRow(0));
  program.Command(cmd::kResume);
  answer("恢复成功！");
  ASSERT_TRUE(program.SelectRow(0));
  program.KeyDownOnList(VK_DELETE);
  auto question = program.WaitMessageBox();
  ASSERT_TRUE(question.has_value());
  program.Press(question->hwnd, IDYES);
  ASSERT_TRUE(driver::WaitFor([&] { return program.ListRowCount() == 0; }, 15000));
  // The champion's folder, loose long file and all, went into its backup.
  EXPECT_FALSE(FileExists(dataFile));
  std::string backedUp = NewestBackup(sandbox, "Ahri") + "\\Skins\\Skin27\\Particles\\" + std::string(66, 'p') +
                         "\\" + std::string(67, 'f') + ".dds";
  EXPECT_EQ(ReadBytes(backedUp), "long entry");
  EXPECT_EQ(ReadBytes(sandbox.MountListPath()), driver::kDefaultMountList);
}

// A large import shows how far it has come in the status panel, and the
// notice comes back when it ends.
TEST_F(PackageOperationsTest, LargeImportShowsItsProgress) {
  std::string data(160u << 20, '\0');
  uint32_t x = 12345;
  for (size_t at = 0; at + 4 <= data.size(); at += 4) {
    x = x * 1664525u + 1013904223u;
    memcpy(&data[at], &x, 4);
  }
  auto entries = test_packages::PackageEntries("DATA", "Annie");
  entries.push_back({"DATA/Characters/Annie/big.dds", std::move(data), false});
  std::string path = sandbox_.Root() + "\\big.zip";
  ASSERT_TRUE(test_packages::MakeZip(path, entries));
  Drop({path});
  std::set<std::string> seen;
  ASSERT_TRUE(driver::WaitFor(
      [&] {
        std::string status = program_.StatusText();
        if (status.rfind("正在导入 big.zip ", 0) == 0) seen.insert(status);
        return program_.ListRowCount() == 1 && program_.ListCell(0, 3) == "挂载";
      },
      60000));
  EXPECT_FALSE(seen.empty());
  for (const std::string& status : seen) EXPECT_EQ(status.back(), '%') << status;
  EXPECT_TRUE(driver::WaitFor([&] { return program_.StatusText() == "公告:"; }, 5000));
}

}  // namespace
