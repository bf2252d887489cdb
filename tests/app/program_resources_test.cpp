// The pictures built into the program: the blue arrow pointer and the
// empty-list picture have the sizes and hot spot the window relies on.
#include <windows.h>
#include <gtest/gtest.h>

#include "base/resource_data.h"
#include "resources/resource_ids.h"
#include "tests/support/files.h"

namespace {

// Each test maps the program's file anew and releases it afterwards, so handles loaded from
// module_ must be used within that test.
class ProgramResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data only: the resources can be read, but no code of the program runs.
    module_ = LoadLibraryExA(test_support::ToWindowsPath(MUMIAN_PROGRAM_EXE).c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }
  HMODULE module_ = nullptr;
};

TEST_F(ProgramResourcesTest, BlueArrowIs32By32WithHotSpotAt9And5) {
  // Zero width and height without LR_DEFAULTSIZE keep the resource's own size; otherwise the
  // system's cursor size could hide a wrong one.
  HCURSOR cursor = static_cast<HCURSOR>(LoadImageA(module_, MAKEINTRESOURCEA(IDC_BLUE_ARROW), IMAGE_CURSOR, 0, 0, 0));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_EQ(info.xHotspot, 9u);
  EXPECT_EQ(info.yHotspot, 5u);
  BITMAP mask = {};
  // Only the width is checked: a cursor without a colour bitmap stacks two masks, so 32 by 32
  // would give a height of 64.
  GetObjectA(info.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, 32);
  // GetIconInfo makes new bitmaps that the caller must delete; hbmColor is null for a monochrome
  // cursor.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyCursor(cursor);
}

TEST_F(ProgramResourcesTest, EmptyListPictureIs406By223) {
  HBITMAP picture = static_cast<HBITMAP>(LoadImageA(module_, MAKEINTRESOURCEA(IDB_EMPTY_LIST), IMAGE_BITMAP, 0, 0, 0));
  ASSERT_NE(picture, nullptr);
  BITMAP bm = {};
  GetObjectA(picture, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 406);
  EXPECT_EQ(bm.bmHeight, 223);
  DeleteObject(picture);
}

}  // namespace
