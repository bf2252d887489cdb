// The skin list of the real program: rows, hero and mount cells, the width
// rule, sort modes, the selection and view kept across refreshes, the
// context menu and keys.
#include <gtest/gtest.h>

#include <map>

#include "app/command_ids.h"
#include "tests/driver/program_driver.h"
#include "tests/packages/zip_maker.h"
#include "tests/support/named_case.h"

namespace {

using driver::Program;
using driver::Sandbox;

class SkinListTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
  }
  void AddPackages(int count) {
    for (int i = 0; i < count; ++i) sandbox_.AddPackageFile("pkg" + std::to_string(100 + i) + ".zip");
  }
  bool Start() { return program_.Start() && program_.WaitReady(); }
  // 显示/隐藏窗口 until the window is as asked.
  bool ShowWindowAs(bool shown) {
    program_.Command(cmd::kShowHide);
    return driver::WaitFor([&] { return program_.Visible() == shown; }, 5000);
  }
  Sandbox sandbox_;
  Program program_{sandbox_};
};

TEST_F(SkinListTest, EmptySkinsFolderShowsPictureAndNarrowWindow) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(program_.ListRowCount(), 0);
  EXPECT_TRUE(program_.EmptyPictureVisible());
  EXPECT_EQ(program_.WindowSize().cx, 422);
  EXPECT_EQ(program_.ListSize().cx, 406);
}

TEST_F(SkinListTest, MissingSkinsFolderGivesEmptyListSilently) {
  test_support::RemoveTree(sandbox_.GamePath("Game\\Skins"));
  ASSERT_TRUE(Start());
  EXPECT_EQ(program_.ListRowCount(), 0);
  EXPECT_TRUE(program_.EmptyPictureVisible());
  EXPECT_TRUE(program_.MessageBoxes().empty());
}

struct WidthCase : test_support::NamedCase {
  int packages;
  int windowWidth;
  int listWidth;
};

class SkinListWidthTest : public SkinListTest, public testing::WithParamInterface<WidthCase> {};

TEST_P(SkinListWidthTest, WindowWidensForTheScrollBar) {
  AddPackages(GetParam().packages);
  ASSERT_TRUE(Start());
  EXPECT_EQ(program_.ListRowCount(), GetParam().packages);
  EXPECT_EQ(program_.WindowSize().cx, GetParam().windowWidth);
  EXPECT_EQ(program_.ListSize().cx, GetParam().listWidth);
  EXPECT_EQ(program_.WindowSize().cy, 290);
  EXPECT_FALSE(program_.EmptyPictureVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, SkinListWidthTest,
                         testing::Values(WidthCase{{"One"}, 1, 422, 406}, WidthCase{{"Sixteen"}, 16, 422, 406},
                                         WidthCase{{"Seventeen"}, 17, 439, 423}),
                         test_support::CaseName());

TEST_F(SkinListTest, BackFromSeventeenToSixteenNarrowsWindowButNotList) {
  AddPackages(17);
  ASSERT_TRUE(Start());
  ASSERT_EQ(program_.WindowSize().cx, 439);
  ASSERT_TRUE(sandbox_.RemovePackageFile("pkg100.zip"));
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 16; }, 5000));
  EXPECT_EQ(program_.WindowSize().cx, 422);
  EXPECT_EQ(program_.ListSize().cx, 423);
}

// Refreshes while the window sits in the tray: shown again, the picture and
// the rows agree with the folder both ways.
TEST_F(SkinListTest, RefreshWhileHiddenInTheTrayKeepsThePictureRight) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(program_.EmptyPictureVisible());
  ASSERT_TRUE(ShowWindowAs(false));
  AddPackages(17);
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 17; }, 5000));
  ASSERT_TRUE(ShowWindowAs(true));
  EXPECT_FALSE(program_.EmptyPictureVisible());
  EXPECT_EQ(program_.WindowSize().cx, 439);

  ASSERT_TRUE(ShowWindowAs(false));
  for (int i = 0; i < 17; ++i) {
    ASSERT_TRUE(sandbox_.RemovePackageFile("pkg" + std::to_string(100 + i) + ".zip"));
  }
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 0; }, 5000));
  ASSERT_TRUE(ShowWindowAs(true));
  EXPECT_TRUE(program_.EmptyPictureVisible());
  EXPECT_EQ(program_.WindowSize().cx, 422);
}

TEST_F(SkinListTest, RowsShowNumberNameHeroAndMountState) {
  test_support::WriteBytes(sandbox_.MountListPath(),
                           std::string(driver::kDefaultMountList) + "Skins\\abc.zip\r\nSkins\\ab.zip");
  sandbox_.AddPackageFile("ABC.ZIP");
  sandbox_.AddPackageFile("b.zip");
  sandbox_.AddPackageFile("阿狸.zip");
  test_support::MakeFolders(sandbox_.GamePath("Game\\Skins\\folder.zip"));
  test_support::WriteBytes(sandbox_.HeroNamePath(), "[ABC.ZIP]\r\n值=九尾妖狐 - 阿狸\r\n[b.zip]\r\n值=\r\n");
  ASSERT_TRUE(Start());

  auto rows = program_.ListRows();
  ASSERT_EQ(rows.size(), 3u);
  std::map<std::string, std::vector<std::string>> byName;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));
    byName[rows[i][1]] = rows[i];
  }
  ASSERT_EQ(byName.count("ABC.ZIP"), 1u);
  EXPECT_EQ(byName["ABC.ZIP"][2], "九尾妖狐 - 阿狸");
  EXPECT_EQ(byName["ABC.ZIP"][3], "挂载");
  EXPECT_EQ(byName["b.zip"][2], "");        // entry with an empty value
  EXPECT_EQ(byName["b.zip"][3], "未挂载");  // Skins\ab.zip is another package
  EXPECT_EQ(byName["阿狸.zip"][2], "未知");  // no entry at all
  EXPECT_EQ(byName["阿狸.zip"][3], "未挂载");
}

TEST_F(SkinListTest, RefreshShowsChangesMadeOnDisk) {
  sandbox_.AddPackageFile("a.zip");
  ASSERT_TRUE(Start());
  ASSERT_EQ(program_.ListCell(0, 3), "未挂载");
  test_support::WriteBytes(sandbox_.MountListPath(), "Skins\\a.zip");
  sandbox_.AddPackageFile("b.zip");
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 2; }, 5000));
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(program_.ListCell(r, 3), program_.ListCell(r, 1) == "a.zip" ? "挂载" : "未挂载");
  }
}

TEST_F(SkinListTest, SortModesKeepExactlyOneCheckMark) {
  AddPackages(3);
  ASSERT_TRUE(Start());
  const int modes[] = {cmd::kSortNone, cmd::kSortAscending, cmd::kSortDescending};
  EXPECT_TRUE(program_.MenuChecked(cmd::kSortNone));
  for (int chosen : {cmd::kSortAscending, cmd::kSortDescending, cmd::kSortNone, cmd::kSortAscending}) {
    program_.Command(chosen);
    ASSERT_TRUE(driver::WaitFor([&] { return program_.MenuChecked(chosen); }, 3000));
    for (int mode : modes) EXPECT_EQ(program_.MenuChecked(mode), mode == chosen) << chosen << " " << mode;
    EXPECT_EQ(program_.ListRowCount(), 3);
  }
}

// Column 1 of every row, top to bottom.
std::vector<std::string> Names(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row[1]);
  return names;
}

// The packages in the order the file system lists them, as the program reads them.
std::vector<std::string> FileSystemOrder(const Sandbox& sandbox) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(sandbox.GamePath("Game\\Skins\\*.zip").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

TEST_F(SkinListTest, SortsByNameAsThePlayerReadsItRowByRow) {
  // 璐 is in GBK's second level, after 赵 by its bytes; read aloud (lù) it
  // comes between 卡 (kǎ) and 赵 (zhào).
  const std::vector<std::string> ascending = {"a.zip",    "B.zip",    "m.zip",    "z.zip",
                                              "阿狸.zip", "卡莎.zip", "璐璐.zip", "赵信.zip"};
  std::string heroes;
  for (std::string name : {"z.zip", "璐璐.zip", "a.zip", "阿狸.zip", "B.zip", "赵信.zip", "卡莎.zip", "m.zip"}) {
    sandbox_.AddPackageFile(name);
    heroes += "[" + name + "]\r\n值=英雄 " + name + "\r\n";
  }
  test_support::WriteBytes(sandbox_.HeroNamePath(), heroes);
  test_support::WriteBytes(sandbox_.MountListPath(), "Skins\\卡莎.zip\r\nSkins\\a.zip\r\n");
  ASSERT_TRUE(Start());

  // Each row's number follows the shown order, and its hero and state are
  // its own file's.
  auto expectRows = [&](const std::vector<std::string>& names) {
    auto rows = program_.ListRows();
    ASSERT_EQ(Names(rows), names);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i][0], std::to_string(i + 1));
      EXPECT_EQ(rows[i][2], "英雄 " + rows[i][1]);
      EXPECT_EQ(rows[i][3], rows[i][1] == "卡莎.zip" || rows[i][1] == "a.zip" ? "挂载" : "未挂载") << rows[i][1];
    }
  };
  auto choose = [&](int id, const std::vector<std::string>& names) {
    program_.Command(id);
    ASSERT_TRUE(driver::WaitFor([&] { return Names(program_.ListRows()) == names; }, 5000)) << id;
    expectRows(names);
  };
  expectRows(FileSystemOrder(sandbox_));
  choose(cmd::kSortAscending, ascending);
  choose(cmd::kSortDescending, std::vector<std::string>(ascending.rbegin(), ascending.rend()));
  choose(cmd::kSortNone, FileSystemOrder(sandbox_));

  // A refresh keeps the chosen order.
  choose(cmd::kSortAscending, ascending);
  sandbox_.AddPackageFile("c.zip");
  sandbox_.AddPackageFile("布隆.zip");
  test_support::WriteBytes(sandbox_.HeroNamePath(),
                           heroes + "[c.zip]\r\n值=英雄 c.zip\r\n[布隆.zip]\r\n值=英雄 布隆.zip\r\n");
  choose(cmd::kRefresh, {"a.zip", "B.zip", "c.zip", "m.zip", "z.zip", "阿狸.zip", "布隆.zip", "卡莎.zip", "璐璐.zip",
                         "赵信.zip"});
}

TEST_F(SkinListTest, RefreshKeepsTheSelectedPackageAndTheView) {
  AddPackages(30);  // pkg100.zip .. pkg129.zip
  ASSERT_TRUE(Start());
  program_.Command(cmd::kSortAscending);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListCell(29, 1) == "pkg129.zip"; }, 5000));
  ASSERT_TRUE(program_.SelectRow(25));
  program_.ScrollListTo(29);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.TopRow() > 0; }, 3000));
  int top = program_.TopRow();
  std::string topName = program_.ListCell(top, 1);

  // A package that sorts first moves every row down by one.
  sandbox_.AddPackageFile("pkg000.zip");
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 31; }, 5000));
  EXPECT_EQ(program_.SelectedRow(), 26);
  EXPECT_EQ(program_.ListCell(program_.SelectedRow(), 1), "pkg125.zip");
  EXPECT_EQ(program_.TopRow(), top + 1);
  EXPECT_EQ(program_.ListCell(program_.TopRow(), 1), topName);

  // Another order keeps it too.
  program_.Command(cmd::kSortDescending);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListCell(0, 1) == "pkg129.zip"; }, 5000));
  EXPECT_EQ(program_.ListCell(program_.SelectedRow(), 1), "pkg125.zip");

  // A package that is gone leaves nothing selected.
  ASSERT_TRUE(sandbox_.RemovePackageFile("pkg125.zip"));
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 30; }, 5000));
  EXPECT_EQ(program_.SelectedRow(), -1);
}

// A refresh between selecting and choosing the command (an operation
// finishing, a refresh item) no longer leaves the command acting on nothing.
TEST_F(SkinListTest, CommandAfterARefreshTakesTheSelectedPackage) {
  test_support::WriteBytes(sandbox_.MountListPath(),
                           std::string(driver::kDefaultMountList) + "Skins\\b.zip\r\nSkins\\d.zip\r\n");
  sandbox_.AddPackageFile("b.zip");
  sandbox_.AddPackageFile("d.zip");
  ASSERT_TRUE(Start());
  program_.Command(cmd::kSortAscending);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListCell(0, 1) == "b.zip"; }, 5000));
  ASSERT_TRUE(program_.SelectRow(0));
  sandbox_.AddPackageFile("a.zip");
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 3; }, 5000));

  program_.Command(cmd::kPause);
  auto box = program_.WaitMessageBox(5000);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "暂停成功！");
  ASSERT_TRUE(program_.Press(box->hwnd, IDOK));
  std::string mountList = test_support::ReadBytes(sandbox_.MountListPath());
  EXPECT_EQ(mountList.find("Skins\\b.zip"), std::string::npos);
  EXPECT_NE(mountList.find("Skins\\d.zip"), std::string::npos);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListCell(1, 3) == "未挂载"; }, 5000));
  EXPECT_EQ(program_.ListCell(1, 1), "b.zip");
}

TEST_F(SkinListTest, ContextMenuOpensOnlyWithASelectedRow) {
  AddPackages(2);
  ASSERT_TRUE(Start());
  program_.RightClickList();
  EXPECT_EQ(program_.WaitPopupMenu(800), nullptr);

  ASSERT_TRUE(program_.SelectRow(1));
  program_.RightClickList(1);
  EXPECT_NE(program_.WaitPopupMenu(3000), nullptr);
  program_.CloseMenus();
  EXPECT_FALSE(program_.PopupMenuOpen());
}

TEST_F(SkinListTest, DeleteKeyWithoutSelectionDoesNothing) {
  AddPackages(2);
  ASSERT_TRUE(Start());
  program_.KeyDownOnList(VK_DELETE);
  Sleep(500);
  EXPECT_TRUE(program_.MessageBoxes().empty());
  EXPECT_EQ(program_.ListRowCount(), 2);
}

// A package copied into the Skins folder by hand has no recorded hero: the
// program finds it in the package's own folders after the first refresh.
TEST_F(SkinListTest, HandCopiedPackageGetsItsHeroAfterARefresh) {
  ASSERT_TRUE(test_packages::MakeZip(sandbox_.GamePath("Game\\Skins\\手动.zip"),
                                     test_packages::PackageEntries("Game/DATA", "Garen")));
  ASSERT_TRUE(Start());
  EXPECT_TRUE(driver::WaitFor([&] { return program_.ListCell(0, 2) == "德玛西亚之力 - 盖伦"; }, 15000))
      << program_.ListCell(0, 2);
}

// Two mounted packages of different heroes that replace one game file with
// different bytes are both marked; two that hold only identical copies of
// a file are not.
TEST_F(SkinListTest, PackagesSharingAFileWithOtherBytesAreMarked) {
  auto make = [&](const std::string& name, const std::string& hero, const std::string& shared) {
    auto entries = test_packages::PackageEntries("DATA", hero);
    entries.push_back({"DATA/Particles/shared.troybin", shared});
    ASSERT_TRUE(test_packages::MakeZip(sandbox_.GamePath("Game\\Skins\\" + name), entries));
  };
  make("a.zip", "Annie", "same bytes");
  make("b.zip", "Garen", "same bytes");
  make("c.zip", "Yasuo", "other bytes");
  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(),
                                       std::string(driver::kDefaultMountList) + "Skins\\a.zip\r\nSkins\\b.zip"));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(program_.WaitRowState("a.zip", "挂载"));
  // Heroes are found and the overlap worked out on the worker; the list is
  // refreshed again when they are in.
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListCell(program_.RowOf("b.zip"), 2) != "未知"; }, 15000));
  ASSERT_TRUE(program_.Sync());
  EXPECT_EQ(program_.ListCell(program_.RowOf("a.zip"), 3), "挂载");
  EXPECT_EQ(program_.ListCell(program_.RowOf("b.zip"), 3), "挂载");

  ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(),
                                       std::string(driver::kDefaultMountList) + "Skins\\a.zip\r\nSkins\\c.zip"));
  program_.Command(cmd::kRefresh);
  EXPECT_TRUE(program_.WaitRowState("a.zip", "挂载(冲突)"));
  EXPECT_TRUE(program_.WaitRowState("c.zip", "挂载(冲突)"));
}

}  // namespace
