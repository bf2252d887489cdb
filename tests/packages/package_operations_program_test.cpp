// The package operations in the real program: files dragged onto the main
// window from this process, menu commands and the Delete key on the list,
// the messages the program shows and the game folder it leaves.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "tests/driver/program_driver.h"
#include "tests/packages/file_drag.h"
#include "tests/packages/zip_maker.h"

namespace {

using driver::Program;
using driver::Sandbox;
using test_support::FileExists;
using test_support::ReadBytes;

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
  EXPECT_EQ(program_.ListCell(0, 3), "未挂载");
  EXPECT_EQ(MountList().find("Skins\\a.zip"), std::string::npos);

  ASSERT_TRUE(program_.SelectRow(0));
  program_.Command(cmd::kResume);
  box = Answer(IDOK);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "恢复成功！");
  EXPECT_EQ(program_.ListCell(0, 3), "挂载");

  program_.Command(cmd::kRepairMountList);
  box = Answer(IDOK);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "修复完成！");
  EXPECT_EQ(MountList(), driver::kDefaultMountList);
  EXPECT_EQ(program_.ListCell(0, 3), "未挂载");
}

TEST_F(PackageOperationsTest, ReadOnlyMountListMakesResumeAndRepairFail) {
  Drop({MakePackage("a.zip", "DATA", "Annie")});
  ASSERT_TRUE(WaitRows(1));
  std::string before = MountList();
  SetFileAttributesA(sandbox_.MountListPath().c_str(), FILE_ATTRIBUTE_READONLY);
  // A list the program cannot open for writing reads as empty: the row shows
  // as not mounted, and resuming it cannot be written.
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListCell(0, 3) == "未挂载"; }, 5000));
  ASSERT_TRUE(program_.SelectRow(0));
  program_.Command(cmd::kResume);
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

}  // namespace
