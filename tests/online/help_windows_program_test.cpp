// The Help menu of the real program: the About window with its group links
// and its way to the Feedback window, the Feedback window's checks before
// anything is sent, and a mail sent to a slow server while the window
// keeps answering.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "online/about_window.h"
#include "online/contact_dialog.h"
#include "online/feedback_window.h"
#include "tests/driver/program_driver.h"
#include "tests/online/loopback_server.h"
#include "tests/support/named_case.h"

namespace {

using driver::Program;
using driver::Sandbox;

constexpr char kGroup1[] = "https://127.0.0.1/join-group-1";
constexpr char kGroup2[] = "https://127.0.0.1/join-group-2";

class HelpWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
    test_support::WriteBytes(sandbox_.ProgramPath("deploy.ini"), std::string("[links]\r\ngroup1=") + kGroup1 +
                                                                     "\r\ngroup2=" + kGroup2 + "\r\n");
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(program_.WaitReady());
  }

  // A dialog of the program by its caption.
  HWND WaitDialog(const std::string& caption, DWORD ms = 5000) {
    HWND found = nullptr;
    driver::WaitFor(
        [&] {
          for (HWND box : program_.MessageBoxes()) {
            char text[256] = {};
            GetWindowTextA(box, text, sizeof text);
            if (caption == text) found = box;
          }
          return found != nullptr;
        },
        ms);
    return found;
  }

  // The message box that is not the named window.
  std::optional<driver::MessageBoxInfo> WaitBoxBesides(HWND window) {
    std::optional<driver::MessageBoxInfo> box;
    driver::WaitFor(
        [&] {
          box = program_.WaitMessageBox(0);
          for (HWND h : program_.MessageBoxes()) {
            if (h != window && h != (box ? box->hwnd : nullptr)) box = std::nullopt;
          }
          if (box && box->hwnd == window) box = std::nullopt;
          return box.has_value();
        },
        5000);
    if (!box) {
      for (HWND h : program_.MessageBoxes()) {
        if (h == window) continue;
        char caption[256] = {};
        GetWindowTextA(h, caption, sizeof caption);
        char text[1024] = {};
        GetDlgItemTextA(h, 0xFFFF, text, sizeof text);
        driver::MessageBoxInfo info;
        info.hwnd = h;
        info.caption = caption;
        info.text = text;
        return info;
      }
    }
    return box;
  }

  void Click(HWND dialog, int id) { ASSERT_TRUE(driver::Click(dialog, id)); }

  // A check box's own click would tick it; the notification alone does not.
  void Tick(HWND dialog, int id) {
    SendMessageA(GetDlgItem(dialog, id), BM_SETCHECK, BST_CHECKED, 0);
    Click(dialog, id);
  }

  void SetText(HWND dialog, int id, const char* text) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        5000, &ignored);
  }

  // Left button released over a link picture, in its own coordinates.
  void ReleaseOver(HWND dialog, int id) {
    HWND picture = GetDlgItem(dialog, id);
    PostMessageA(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    PostMessageA(picture, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  }

  Sandbox sandbox_;
  // Before the program starts: it inherits the recorder's log path.
  driver::ShellRecorder shell_{sandbox_.Root() + "\\shell.log"};
  Program program_{sandbox_};
};

TEST_F(HelpWindowsTest, AboutOpensGroupLinksAndFeedback) {
  program_.Command(cmd::kAbout);
  HWND about = WaitDialog(about_window::kTitle, 30000);
  ASSERT_NE(about, nullptr);
  // Each open starts the shell's recorder, a program of its own: on a busy
  // machine under emulation that takes seconds.
  ReleaseOver(about, about_window::kPicture1Id);
  ASSERT_TRUE(shell_.WaitOpened(1, 60000));
  ReleaseOver(about, about_window::kPicture2Id);
  ASSERT_TRUE(shell_.WaitOpened(2, 60000));
  EXPECT_EQ(shell_.Opened(), (std::vector<std::string>{kGroup1, kGroup2}));

  Click(about, about_window::kFeedbackId);
  HWND feedback = WaitDialog(feedback_window::kTitle, 30000);
  ASSERT_NE(feedback, nullptr);
  PostMessageA(feedback, WM_CLOSE, 0, 0);
  ASSERT_TRUE(driver::WaitFor([&] { return !IsWindow(feedback); }, 30000));
  PostMessageA(about, WM_CLOSE, 0, 0);
  ASSERT_TRUE(driver::WaitFor([&] { return !IsWindow(about); }, 30000));
  EXPECT_TRUE(program_.Running());
}

struct CheckCase : test_support::NamedCase {
  const char* suggestion;
  const char* person;
  bool anonymous;
  std::string message;
  bool errorIcon;
};

class FeedbackChecksTest : public HelpWindowsTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(FeedbackChecksTest, RefusesBeforeSending) {
  program_.Command(cmd::kFeedback);
  HWND feedback = WaitDialog(feedback_window::kTitle);
  ASSERT_NE(feedback, nullptr);
  SetText(feedback, feedback_window::kSuggestionId, GetParam().suggestion);
  SetText(feedback, feedback_window::kNameId, GetParam().person);
  if (GetParam().anonymous) Tick(feedback, feedback_window::kAnonymousId);
  Click(feedback, feedback_window::kSubmitId);
  if (GetParam().message == feedback_window::kContactPrompt) {
    // The contact dialog comes first; confirming its preset is refused.
    HWND contact = WaitDialog(feedback_window::kContactPrompt);
    ASSERT_NE(contact, nullptr);
    Click(contact, IDOK);
    ASSERT_TRUE(driver::WaitFor([&] { return !IsWindow(contact); }, 5000));
  }
  auto box = WaitBoxBesides(feedback);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "信息：");
  EXPECT_EQ(box->text, GetParam().message);
  EXPECT_EQ(box->errorIcon, GetParam().errorIcon);
  ASSERT_TRUE(program_.Press(box->hwnd, IDOK));
  EXPECT_TRUE(IsWindow(feedback));
}

// A server that takes 1.5 s over each reply and 8 s over the end of the
// mail's data (past the 2 s of the other replies): the mail goes, while the
// interface thread keeps answering.
TEST_F(HelpWindowsTest, FeedbackToASlowServerSucceedsWhileTheWindowAnswers) {
  online_test::LoopbackServer server("slowsmtp", {"--delay", "1.5", "--data-delay", "8"});
  ASSERT_TRUE(server.Ready());
  test_support::WriteBytes(sandbox_.ProgramPath("deploy.ini"),
                           "[mail]\r\nserver=127.0.0.1\r\nport=" + std::to_string(server.Port()) +
                               "\r\nsender=player@example.org\r\nrecipient=authors@example.org\r\n");
  program_.Command(cmd::kFeedback);
  HWND feedback = WaitDialog(feedback_window::kTitle);
  ASSERT_NE(feedback, nullptr);
  SetText(feedback, feedback_window::kSuggestionId, "列表能再宽一点吗");
  SetText(feedback, feedback_window::kNameId, "玩家");
  Click(feedback, feedback_window::kSubmitId);
  HWND contact = WaitDialog(feedback_window::kContactPrompt);
  ASSERT_NE(contact, nullptr);
  SetText(contact, contact_dialog::kInputId, "QQ 10001");
  Click(contact, IDOK);

  HWND submit = GetDlgItem(feedback, feedback_window::kSubmitId);
  ASSERT_TRUE(driver::WaitFor([&] { return !IsWindowEnabled(submit); }, 5000));
  char text[64] = {};
  GetWindowTextA(submit, text, sizeof text);
  EXPECT_STREQ(text, feedback_window::kSendingText);

  // Until the result box: every ask of the interface thread is answered at once.
  DWORD longest = 0;
  DWORD start = GetTickCount();
  std::optional<driver::MessageBoxInfo> box;
  while (!box && GetTickCount() - start < 40000) {
    DWORD asked = GetTickCount();
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(feedback, WM_NULL, 0, 0, SMTO_NORMAL, 40000, &ignored);
    longest = std::max(longest, GetTickCount() - asked);
    Sleep(20);
    for (HWND h : program_.MessageBoxes()) {
      char caption[64] = {};
      GetWindowTextA(h, caption, sizeof caption);
      if (std::string(caption) == "信息：") box = program_.ReadMessageBox(h);
    }
  }
  ASSERT_TRUE(box.has_value());
  EXPECT_GE(GetTickCount() - start, 8000u);
  EXPECT_LT(longest, 1000u);
  EXPECT_EQ(box->text, "谢谢您宝贵的建议，我们会第一时间看您给出的建议！");
  EXPECT_TRUE(box->infoIcon);
  ASSERT_TRUE(program_.Press(box->hwnd, IDOK));
  EXPECT_TRUE(server.WaitFile("mail-1.eml"));
  EXPECT_TRUE(IsWindowEnabled(submit));
  GetWindowTextA(submit, text, sizeof text);
  EXPECT_STREQ(text, "提交");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackChecksTest,
    testing::Values(CheckCase{{"EmptySuggestion"}, "", "玩家", false, "内容不能为空！", false},
                    CheckCase{{"EmptyName"}, "列表能再宽一点吗", "", false, "名字不能为空！", false},
                    CheckCase{{"PresetContact"}, "列表能再宽一点吗", "", true, feedback_window::kContactPrompt, true}),
    test_support::CaseName());

}  // namespace
