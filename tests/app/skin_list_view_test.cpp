// The skin list of the real program: rows, hero and mount cells, the width
// rule, sort modes, the context menu and keys.
#include <gtest/gtest.h>

#include <map>

#include "app/command_ids.h"
#include "tests/driver/program_driver.h"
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
  ASSERT_TRUE(DeleteFileA(sandbox_.GamePath("Game\\Skins\\pkg100.zip").c_str()));
  program_.Command(cmd::kRefresh);
  ASSERT_TRUE(driver::WaitFor([&] { return program_.ListRowCount() == 16; }, 5000));
  EXPECT_EQ(program_.WindowSize().cx, 422);
  EXPECT_EQ(program_.ListSize().cx, 423);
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

}  // namespace
