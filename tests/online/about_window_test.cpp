/*
 * Drives the real About window from the test's thread: the window runs modally on a thread of its
 * own, is found by its title, and is then clicked, measured and closed through window messages.
 * The links behind its pictures come from a deploy file that is in place before the window opens.
 * What a click opens is read back from a shell recorder's log, so the tests wait for a number of
 * entries before they look at them. The last test puts the same link controls into a plain parent
 * window, without the fixture.
 */
#include "online/about_window.h"

#include <gtest/gtest.h>

#include "online/feedback_window.h"
#include "online/group_links.h"
#include "tests/driver/program_driver.h"
#include "tests/online/window_driver.h"
#include "tests/support/files.h"

namespace {

using namespace online_test;

// Both links have the same form and differ only in idkey, so an entry in the recorder's log tells
// which picture opened it.
constexpr char kGroup1[] =
    "https://127.0.0.1/wpa/qunwpa?idkey=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr char kGroup2[] =
    "https://127.0.0.1/wpa/qunwpa?idkey=fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

class AboutWindow : public testing::Test {
 protected:
  void SetUp() override {
    ui_ = std::make_unique<UiThread>([] { about_window::ShowModal(nullptr); });
    window_ = WaitWindow(ui_->Id(), about_window::kTitle);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // ShowModal returns once the window is closed, so the cancel has to come before the wait for
    // the thread. When SetUp found no window, window_ is still null and nothing is pressed.
    if (window_) Press(window_, IDCANCEL);
    EXPECT_TRUE(ui_->WaitFinished());
  }
  // Posts the press and the release to the picture in that order and returns without waiting for
  // either to be handled, so callers wait for the result. The point 10, 10 lies inside the 90 x 22
  // picture.
  void Click(int id, UINT down, UINT up) const {
    HWND picture = GetDlgItem(window_, id);
    PostMessageA(picture, down, 0, MAKELPARAM(10, 10));
    PostMessageA(picture, up, 0, MAKELPARAM(10, 10));
  }

  // Declared before ui_, so it is built before the window's thread starts and destroyed after the
  // thread object.
  DeployFile deploy_{std::string("[links]\r\ngroup1=") + kGroup1 + "\r\ngroup2=" + kGroup2 +
                     "\r\nwebsite=www.example.org\r\n"};
  std::unique_ptr<UiThread> ui_;
  HWND window_ = nullptr;
};

TEST_F(AboutWindow, LayoutOfTheWindow) {
  RECT w;
  GetWindowRect(window_, &w);
  EXPECT_EQ(w.right - w.left, 278);
  EXPECT_EQ(w.bottom - w.top, 164);
  struct Place {
    int id, x, y, width, height;
  } places[] = {{about_window::kGroupLabelId, 75, 28, 32, 40},
                {about_window::kPicture1Id, 107, 23, 90, 22},
                {about_window::kPicture2Id, 107, 48, 90, 22},
                {about_window::kFeedbackId, 96, 81, 80, 24},
                {about_window::kWebsiteId, 86, 117, 100, 24}};
  for (const Place& p : places) {
    RECT r = PlaceOf(GetDlgItem(window_, p.id));
    EXPECT_EQ(r.left, p.x) << p.id;
    EXPECT_EQ(r.top, p.y) << p.id;
    EXPECT_EQ(r.right - r.left, p.width) << p.id;
    EXPECT_EQ(r.bottom - r.top, p.height) << p.id;
  }
  EXPECT_EQ(TextOf(GetDlgItem(window_, about_window::kGroupLabelId)), "①群:\r\n\r\n②群:");
  EXPECT_EQ(TextOf(GetDlgItem(window_, about_window::kFeedbackId)), "反馈");
  EXPECT_EQ(TextOf(GetDlgItem(window_, about_window::kWebsiteId)), "www.example.org");
  // The join-group picture is the program's own 90 x 22 bitmap.
  auto bitmap = reinterpret_cast<HBITMAP>(SendMessageA(GetDlgItem(window_, about_window::kPicture1Id), STM_GETIMAGE,
                                                       IMAGE_BITMAP, 0));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 90);
  EXPECT_EQ(info.bmHeight, 22);
}

TEST_F(AboutWindow, PicturesOpenTheirLinksOnEveryLeftRelease) {
  std::string log = AsciiTempPath("opened.log");
  driver::ShellRecorder recorder(log);
  // One click at a time: each open starts a recorder process of its own,
  // and their lines could otherwise land in any order.
  Click(about_window::kPicture1Id, WM_RBUTTONDOWN, WM_RBUTTONUP);
  Click(about_window::kPicture1Id, WM_LBUTTONDOWN, WM_LBUTTONUP);
  ASSERT_TRUE(recorder.WaitOpened(1, 10000));
  Click(about_window::kPicture1Id, WM_LBUTTONDOWN, WM_LBUTTONUP);
  ASSERT_TRUE(recorder.WaitOpened(2, 10000));
  Click(about_window::kPicture2Id, WM_LBUTTONDOWN, WM_LBUTTONUP);
  ASSERT_TRUE(recorder.WaitOpened(3, 10000));
  // An unwanted extra open would be logged late, so the pause gives it time to show up before the
  // entries are counted.
  Sleep(300);
  std::vector<std::string> opened = recorder.Opened();
  ASSERT_EQ(opened.size(), 3u);  // the right click opened nothing
  EXPECT_EQ(opened[0], kGroup1);
  EXPECT_EQ(opened[1], kGroup1);
  EXPECT_EQ(opened[2], kGroup2);
  DeleteFileA(log.c_str());
}

TEST_F(AboutWindow, FeedbackButtonOpensTheFeedbackWindowOverIt) {
  Press(window_, about_window::kFeedbackId);
  HWND feedback = WaitWindow(ui_->Id(), feedback_window::kTitle);
  ASSERT_NE(feedback, nullptr);
  EXPECT_EQ(GetWindow(feedback, GW_OWNER), window_);
  EXPECT_FALSE(IsWindowEnabled(window_));
  Press(feedback, IDCANCEL);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(window_) && !IsWindow(feedback); }));
}

TEST(GroupLinks, GameFolderPlacementInAnyParent) {
  DeployFile deploy(std::string("[links]\r\ngroup1=") + kGroup1 + "\r\n");
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  group_links::AddGroupLinks(parent, group_links::kGameFolderPlacement, {11, 12, 13});
  RECT label = PlaceOf(GetDlgItem(parent, 11)), p1 = PlaceOf(GetDlgItem(parent, 12)),
       p2 = PlaceOf(GetDlgItem(parent, 13));
  EXPECT_EQ(label.left, 38);
  EXPECT_EQ(label.top, 104);
  EXPECT_EQ(p1.left, 69);
  EXPECT_EQ(p1.top, 99);
  EXPECT_EQ(p2.left, 69);
  EXPECT_EQ(p2.top, 123);
  EXPECT_EQ(p2.right - p2.left, 90);

  std::string log = AsciiTempPath("opened.log");
  driver::ShellRecorder recorder(log);
  // Only the release is sent, with no press before it, and that alone opens the link. The wait is
  // still needed because the recorder logs from another process.
  SendMessageA(GetDlgItem(parent, 12), WM_LBUTTONUP, 0, 0);
  ASSERT_TRUE(recorder.WaitOpened(1, 10000));
  EXPECT_EQ(recorder.Opened().at(0), kGroup1);
  DestroyWindow(parent);
  DeleteFileA(log.c_str());
}

}  // namespace
