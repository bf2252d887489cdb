// Which program files count as the game's: below <game folder>\Game, in any
// spelling of the two paths the system may give.
#include "desktop/game_image_path.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace {

// The folder passed in is the parent of Game, not Game itself; the function under test adds that
// level.
struct InsideCase : test_support::NamedCase {
  std::wstring image;
  std::wstring gameFolder;
  bool inside;
};

class InGameFolderTest : public testing::TestWithParam<InsideCase> {};

TEST_P(InGameFolderTest, ComparesWholeFolderNamesInAnySpelling) {
  EXPECT_EQ(game_image_path::InGameFolder(GetParam().image, GetParam().gameFolder), GetParam().inside);
}

// Something must follow Game and its separator, so neither the folder itself nor "D:\LOL\Game\"
// counts. Names compare whole: D:\LOL2 and GameData fail though they begin the same way. Doubled
// separators are ignored except at the front, where \\nas is a network path and \nas is not. An
// empty game folder must be refused, since adding \Game to it would match "\Game\a.exe".
INSTANTIATE_TEST_SUITE_P(
    Cases, InGameFolderTest,
    testing::Values(
        InsideCase{{"Client"}, L"D:\\英雄联盟\\Game\\League of Legends.exe", L"D:\\英雄联盟", true},
        InsideCase{{"Deeper"}, L"D:\\英雄联盟\\Game\\bin\\x64\\helper.exe", L"D:\\英雄联盟", true},
        InsideCase{{"LetterCase"}, L"d:\\WeGame\\LOL\\GAME\\lol.exe", L"D:\\wegame\\lol", true},
        InsideCase{{"TrailingSeparator"}, L"D:\\LOL\\Game\\a.exe", L"D:\\LOL\\", true},
        InsideCase{{"ForwardSlashes"}, L"D:\\LOL\\Game\\a.exe", L"D:/LOL//", true},
        InsideCase{{"ExtendedImage"}, L"\\\\?\\D:\\LOL\\Game\\a.exe", L"D:\\LOL", true},
        InsideCase{{"ExtendedFolder"}, L"D:\\LOL\\Game\\a.exe", L"\\\\?\\D:\\LOL", true},
        InsideCase{{"NtForm"}, L"\\??\\D:\\LOL\\Game\\a.exe", L"D:\\LOL", true},
        InsideCase{{"DeviceForm"}, L"\\\\.\\D:\\LOL\\Game\\a.exe", L"D:\\LOL", true},
        InsideCase{{"ExtendedUnc"}, L"\\\\?\\UNC\\nas\\games\\LOL\\Game\\a.exe", L"\\\\nas\\games\\LOL", true},
        InsideCase{{"Unc"}, L"\\\\nas\\games\\LOL\\Game\\a.exe", L"\\\\?\\unc\\NAS\\games\\LOL", true},
        InsideCase{{"DriveRoot"}, L"E:\\Game\\a.exe", L"E:\\", true},
        InsideCase{{"Launcher"}, L"D:\\LOL\\lol.launcher_tencent.exe", L"D:\\LOL", false},
        InsideCase{{"OtherSubfolder"}, L"D:\\LOL\\TCLS\\Client.exe", L"D:\\LOL", false},
        InsideCase{{"FolderNameOnlyStartsTheSame"}, L"D:\\LOL2\\Game\\a.exe", L"D:\\LOL", false},
        InsideCase{{"GameFolderPrefix"}, L"D:\\LOL\\GameData\\a.exe", L"D:\\LOL", false},
        InsideCase{{"TheGameFolderItself"}, L"D:\\LOL\\Game", L"D:\\LOL", false},
        InsideCase{{"TheGameFolderWithSeparator"}, L"D:\\LOL\\Game\\", L"D:\\LOL", false},
        InsideCase{{"OtherDrive"}, L"C:\\LOL\\Game\\a.exe", L"D:\\LOL", false},
        InsideCase{{"UncVersusRooted"}, L"\\\\nas\\LOL\\Game\\a.exe", L"\\nas\\LOL", false},
        InsideCase{{"EmptyGameFolder"}, L"\\Game\\a.exe", L"", false},
        InsideCase{{"EmptyImage"}, L"", L"D:\\LOL", false}),
    test_support::CaseName());

TEST(ComparableTest, OneFormForEverySpelling) {
  EXPECT_EQ(game_image_path::Comparable(L"\\\\?\\c:\\a\\\\b\\"), L"C:\\A\\B");
  EXPECT_EQ(game_image_path::Comparable(L"\\\\?\\UNC\\srv\\share\\x"), L"\\\\SRV\\SHARE\\X");
  EXPECT_EQ(game_image_path::Comparable(L"//srv/share"), L"\\\\SRV\\SHARE");
  // Letters beyond ASCII are left to the caller, who upper-cases with the
  // system's table.
  EXPECT_EQ(game_image_path::Comparable(L"c:\\é"), L"C:\\é");
}

// Either kind of slash separates, and a path without one is returned whole. Letter case is kept,
// so a caller comparing names has to fold it.
TEST(FileNameTest, AfterTheLastSeparator) {
  EXPECT_EQ(game_image_path::FileName(L"D:\\LOL\\Game\\League of Legends.exe"), L"League of Legends.exe");
  EXPECT_EQ(game_image_path::FileName(L"D:/x/a.exe"), L"a.exe");
  EXPECT_EQ(game_image_path::FileName(L"a.exe"), L"a.exe");
}

}  // namespace
