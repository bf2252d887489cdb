// A package's pictures in the real program: the thumbnail when the mouse
// rests on a row (and gone when it leaves), and the preview window from
// the context menu and a double-click, stepping through the pictures,
// copying one, and closing with Esc.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/app_messages.h"
#include "app/command_ids.h"
#include "app/picture_hover.h"
#include "app/preview_window.h"
#include "base/folder_listing.h"
#include "tests/driver/program_driver.h"
#include "tests/packages/picture_fixture.h"
#include "tests/packages/zip_maker.h"

namespace {

using driver::Program;
using driver::Sandbox;
using test_pictures::Format;

constexpr char kTexture[] = "DATA/Characters/Ahri/Skins/Skin01/Ahri_Skin01_TX_CM.dds";

class PackagePicturesProgram : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
  }
  void AddPackage(const std::string& name, const std::vector<test_packages::ZipEntry>& entries) {
    ASSERT_TRUE(test_packages::MakeZip(sandbox_.GamePath("Game\\Skins\\" + name), entries));
  }
  bool Start() { return program_.Start() && program_.WaitReady(); }
  // The visible popup of the hover, or null.
  HWND Popup(DWORD ms) const { return program_.WaitWindow(picture_hover::kClassName, ms); }
  std::string Text(HWND window, int id = 0) const {
    HWND control = id ? GetDlgItem(window, id) : window;
    char text[512] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
    return text;
  }
  bool WaitText(HWND window, int id, const std::string& expected) const {
    return driver::WaitFor([&] { return Text(window, id) == expected; }, 10000);
  }

  Sandbox sandbox_;
  Program program_{sandbox_};
};

TEST_F(PackagePicturesProgram, RestingOnARowShowsItsThumbnailUntilTheMouseGoes) {
  AddPackage("阿狸 星之守护者.zip",
             {{kTexture, test_pictures::Dds32(test_pictures::Solid(64, 64, 0xFF2080C0))}, {"说明.txt", "作者"}});
  ASSERT_TRUE(Start());
  ASSERT_EQ(program_.ListRowCount(), 1);

  program_.MouseOverList(program_.ListRowPoint(0));
  HWND popup = Popup(5000);
  ASSERT_TRUE(popup) << "no thumbnail after resting on the row";
  EXPECT_EQ(Text(popup), "阿狸 星之守护者.zip");
  // The picture itself is drawn, not only the frame.
  ASSERT_TRUE(driver::WaitFor([&] { return GetPropA(popup, picture_hover::kShownProperty) != nullptr; }, 10000));
  // It was kept for the next time.
  std::vector<std::string> kept = files::FileNames(sandbox_.ProgramPath("Config\\预览缓存\\*.thumb"));
  EXPECT_EQ(kept.size(), 1u);

  // The mouse leaves: the popup goes.
  program_.MouseAway();
  EXPECT_TRUE(driver::WaitFor([&] { return !IsWindowVisible(popup); }, 5000));

  // Back on the row it comes again; a key makes it go.
  program_.MouseOverList(program_.ListRowPoint(0));
  ASSERT_TRUE(driver::WaitFor([&] { return IsWindowVisible(popup) != FALSE; }, 5000));
  program_.KeyDownOnList(VK_DOWN);
  EXPECT_TRUE(driver::WaitFor([&] { return !IsWindowVisible(popup); }, 5000));
  program_.MouseAway();
}

TEST_F(PackagePicturesProgram, PreviewStepsThroughThePicturesAndCloses) {
  const std::string png = test_pictures::Encode(Format::kPng, test_pictures::Solid(40, 30, 0xFFC04020));
  const std::string bmp = test_pictures::Encode(Format::kBmp, test_pictures::Solid(20, 20, 0xFF20C040));
  // The damaged one would come first; it is passed over.
  AddPackage("a-阿狸.zip", {{"preview_damaged.png", png.substr(0, png.size() / 2) + std::string(4000, 'x')},
                            {"preview.png", png},
                            {"shot.bmp", bmp},
                            {kTexture, test_pictures::Dds32(test_pictures::Solid(32, 32, 0xFF2040C0))}});
  AddPackage("b-没有图片.zip", test_packages::PackageEntries("DATA", "Annie"));
  ASSERT_TRUE(Start());
  const int withPictures = program_.RowOf("a-阿狸.zip");
  ASSERT_NE(withPictures, -1);

  // 预览… on the selected row.
  ASSERT_TRUE(program_.SelectRow(withPictures));
  program_.Command(cmd::kPreview);
  HWND preview = program_.WaitWindow(preview_window::kClassName, 10000);
  ASSERT_TRUE(preview);
  ASSERT_TRUE(WaitText(preview, preview_window::kEntryNameId, "preview.png"));
  EXPECT_EQ(Text(preview, preview_window::kPixelSizeId), "40 × 30 像素    1 / 3");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(preview, preview_window::kPreviousId)));

  // → and ← step through the rest, by key and by button.
  PostMessageA(preview, WM_KEYDOWN, VK_RIGHT, 0);
  ASSERT_TRUE(WaitText(preview, preview_window::kEntryNameId, "shot.bmp"));
  driver::Click(preview, preview_window::kNextId);
  ASSERT_TRUE(WaitText(preview, preview_window::kEntryNameId, kTexture));
  EXPECT_EQ(Text(preview, preview_window::kPixelSizeId), "32 × 32 像素    3 / 3");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(preview, preview_window::kNextId)));
  PostMessageA(preview, WM_KEYDOWN, VK_LEFT, 0);
  ASSERT_TRUE(WaitText(preview, preview_window::kEntryNameId, "shot.bmp"));

  // 复制图片: the picture shown, on the clipboard.
  driver::Click(preview, preview_window::kCopyId);
  ASSERT_TRUE(program_.Sync());
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_TRUE(dib);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->biWidth, 20);
  EXPECT_EQ(header->biHeight, 20);
  const auto* pixel = reinterpret_cast<const uint8_t*>(header + 1);
  EXPECT_EQ((pixel[2] << 16) | (pixel[1] << 8) | pixel[0], 0x20C040);
  GlobalUnlock(dib);
  CloseClipboard();

  // Esc closes it.
  PostMessageA(preview, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(driver::WaitFor([&] { return !IsWindow(preview); }, 5000));

  // A double-click on a package without a picture: the window says so and
  // has nothing to step through.
  program_.DoubleClickList(program_.RowOf("b-没有图片.zip"));
  preview = program_.WaitWindow(preview_window::kClassName, 10000);
  ASSERT_TRUE(preview);
  ASSERT_TRUE(WaitText(preview, preview_window::kEntryNameId, "这个皮肤包里没有可以显示的图片"));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(preview, preview_window::kNextId)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(preview, preview_window::kCopyId)));
  PostMessageA(preview, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(driver::WaitFor([&] { return !IsWindow(preview); }, 5000));
}

}  // namespace
