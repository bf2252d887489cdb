/*
 * Submits feedback through the real window and checks what reaches a mail server on the loopback
 * address. The window runs on its own UI thread; the test fills its boxes by messages, answers the
 * contact dialog that follows a filled form, and confirms the result box. The server has to be
 * ready before the deploy file is written, because its port and certificate digest go into that
 * file. The server leaves mails and their envelopes in numbered files; tests of refused or failed
 * sending check that no mail file appears.
 */
#include "online/feedback_window.h"

#include <gtest/gtest.h>

#include "online/contact_dialog.h"
#include "online/mail_message.h"
#include "online/mail_password.h"
#include "online/md5_digest.h"
#include "tests/online/loopback_server.h"
#include "tests/online/window_driver.h"

namespace {

using namespace online_test;
using feedback_window::kContactPreset;
using feedback_window::kContactPrompt;

constexpr char kKey[] = "test key";
// Has to agree with digest_place and mask in MailIni, which describe this cipher to the program.
constexpr mail::PasswordCipher kCipher{7, 0x3C};

// deploy.ini for a mail peer that wants a login over STARTTLS.
std::string MailIni(const LoopbackServer& server, const std::string& key = kKey) {
  // The password is enciphered under kKey whatever key the caller passes for the file. With the
  // default the two agree; with another key the stored text does not decipher to "pw" and the
  // login fails.
  std::string stored = mail::EncipherPassword("pw", mail::Md5DigestText(kKey), kCipher);
  return "[mail]\r\nserver=127.0.0.1\r\nport=" + std::to_string(server.Port()) +
         "\r\naccount=user\r\nstored_password=" + stored + "\r\npassword_key=" + key +
         "\r\ndigest_place=7\r\nmask=0x3C\r\nsender=app@example.org\r\nrecipient=authors@example.org\r\n"
         "certificate_sha256=" + server.ReadFile("cert.sha256") + "\r\n";
}

// The tests call Open themselves, so that a server and a deploy file can be put in place before
// the window appears. A failed assertion inside Open or AnswerContact ends only that helper, and
// the test body runs on.
class FeedbackWindow : public testing::Test {
 protected:
  void Open() {
    ui_ = std::make_unique<UiThread>([] { feedback_window::ShowModal(nullptr); });
    window_ = WaitWindow(ui_->Id(), feedback_window::kTitle);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (window_) Press(window_, IDCANCEL);
    if (ui_) {
      EXPECT_TRUE(ui_->WaitFinished());
    }
  }
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  void Type(int id, std::string_view text) const {
    // A string_view need not end in a NUL, which WM_SETTEXT requires, so the text is copied.
    // SendMessageA returns only after the control has handled it.
    std::string t(text);
    SendMessageA(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  void Submit() const { Press(window_, feedback_window::kSubmitId); }
  // Answers the contact dialog: nullptr cancels, else confirms with the text.
  void AnswerContact(const char* text) const {
    HWND dialog = WaitWindow(ui_->Id(), kContactPrompt);
    ASSERT_NE(dialog, nullptr);
    // The dialog starts from the preset each time, even after another contact was confirmed
    // earlier.
    EXPECT_EQ(TextOf(GetDlgItem(dialog, contact_dialog::kInputId)), kContactPreset);
    if (!text) {
      Press(dialog, IDCANCEL);
      return;
    }
    SendMessageA(GetDlgItem(dialog, contact_dialog::kInputId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    Press(dialog, IDOK);
  }
  Box ExpectBox(const char* text, int icon) const {
    auto box = WaitBox(ui_->Id(), 8000);
    EXPECT_TRUE(box);
    if (!box) return {};
    EXPECT_EQ(box->text, text);
    EXPECT_TRUE(box->ok);
    EXPECT_EQ(box->icon, icon);
    Press(box->hwnd, IDOK);
    Sleep(100);
    return *box;
  }

  std::unique_ptr<UiThread> ui_;
  HWND window_ = nullptr;
};

TEST_F(FeedbackWindow, LayoutOfTheForm) {
  Open();
  RECT w;
  GetWindowRect(window_, &w);
  EXPECT_EQ(w.right - w.left, 306);
  EXPECT_EQ(w.bottom - w.top, 231);  // 207 and, at its end, "附带诊断信息"
  struct Place {
    int id, x, y, width, height;
  } places[] = {{feedback_window::kSuggestionId, 0, 0, 300, 144},
                {feedback_window::kNameLabelId, 6, 148, 42, 24},
                {feedback_window::kNameId, 37, 151, 80, 20},
                {feedback_window::kAnonymousId, 128, 149, 44, 24},
                {feedback_window::kSubmitId, 202, 149, 80, 24}};
  for (const Place& p : places) {
    RECT r = PlaceOf(Item(p.id));
    EXPECT_EQ(r.left, p.x) << p.id;
    EXPECT_EQ(r.top, p.y) << p.id;
    EXPECT_EQ(r.right - r.left, p.width) << p.id;
    EXPECT_EQ(r.bottom - r.top, p.height) << p.id;
  }
  EXPECT_EQ(TextOf(Item(feedback_window::kNameLabelId)), "名字:");
  EXPECT_EQ(TextOf(Item(feedback_window::kAnonymousId)), "匿名");
  EXPECT_EQ(TextOf(Item(feedback_window::kSubmitId)), "提交");
  EXPECT_EQ(TextOf(Item(feedback_window::kSuggestionId)), "");
}

TEST_F(FeedbackWindow, EmptyBoxesAreRefusedInOrder) {
  Open();
  Submit();
  // Both boxes are empty, so this text shows that the content is checked before the name.
  ExpectBox("内容不能为空！", 0);
  Type(feedback_window::kSuggestionId, " ");  // a single space is content
  Submit();
  ExpectBox("名字不能为空！", 0);
}

TEST_F(FeedbackWindow, AnonymousBoxFillsAndFreesTheName) {
  Open();
  Type(feedback_window::kNameId, "张三");
  // BM_SETCHECK changes the mark without notifying the parent window; Press then makes the window
  // act on the new state.
  SendMessageA(Item(feedback_window::kAnonymousId), BM_SETCHECK, BST_CHECKED, 0);
  Press(window_, feedback_window::kAnonymousId);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(Item(feedback_window::kNameId)) == "匿名"; }));
  EXPECT_FALSE(IsWindowEnabled(Item(feedback_window::kNameId)));
  SendMessageA(Item(feedback_window::kAnonymousId), BM_SETCHECK, BST_UNCHECKED, 0);
  Press(window_, feedback_window::kAnonymousId);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(Item(feedback_window::kNameId)).empty(); }));
  EXPECT_TRUE(IsWindowEnabled(Item(feedback_window::kNameId)));
}

TEST_F(FeedbackWindow, ContactLeftAtThePresetIsRefused) {
  // The server and its settings are fit for sending, so a missing mail points to the refused
  // contact and not to a failed exchange.
  LoopbackServer server("smtp", {"--make-cert", "--user", "user", "--password", "pw"});
  ASSERT_TRUE(server.Ready());
  DeployFile deploy(MailIni(server));
  Open();
  Type(feedback_window::kSuggestionId, "建议");
  Type(feedback_window::kNameId, "张三");
  Submit();
  AnswerContact(kContactPreset);
  ExpectBox(kContactPrompt, 32513);
  EXPECT_FALSE(server.WaitFile("mail-1.eml", 300));
}

TEST_F(FeedbackWindow, MailsCarryTheBoxesAndTheLastConfirmedContact) {
  LoopbackServer server("smtp", {"--make-cert", "--user", "user", "--password", "pw"});
  ASSERT_TRUE(server.Ready());
  DeployFile deploy(MailIni(server));
  Open();
  std::string suggestion = "第一行\r\n第二行 with ASCII";
  Type(feedback_window::kSuggestionId, suggestion);
  Type(feedback_window::kNameId, "张三");

  // Cancelled on the first submission: an empty contact.
  Submit();
  AnswerContact(nullptr);
  ExpectBox("谢谢您宝贵的建议，我们会第一时间看您给出的建议！", 32516);
  // Confirmed, then cancelled: the confirmed contact both times.
  Submit();
  AnswerContact("QQ 12345");
  ExpectBox("谢谢您宝贵的建议，我们会第一时间看您给出的建议！", 32516);
  Submit();
  AnswerContact(nullptr);
  ExpectBox("谢谢您宝贵的建议，我们会第一时间看您给出的建议！", 32516);
  EXPECT_EQ(feedback_window::ContactText(), "QQ 12345");

  const char* contacts[] = {"", "QQ 12345", "QQ 12345"};
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i + 1);
    ASSERT_TRUE(server.WaitFile("mail-" + n + ".eml"));
    std::string mail = server.ReadFile("mail-" + n + ".eml");
    std::string body = mail::FeedbackBody(suggestion, "张三", contacts[i]);
    // The first blank line ends the headers. Its 4 bytes, CR LF CR LF, are skipped so that the
    // whole encoded body is compared, line breaks included.
    size_t blank = mail.find("\r\n\r\n");
    ASSERT_NE(blank, std::string::npos);
    EXPECT_EQ(mail.substr(blank + 4), mail::Base64Lines(body)) << n;
    EXPECT_NE(mail.find("\r\nSubject: =?gb2312?B?xqS39LnS1NjG97e0wKE=?=\r\n"), std::string::npos);
    EXPECT_NE(mail.find("charset=\"gb2312\""), std::string::npos);
    EXPECT_EQ(server.ReadFile("envelope-" + n + ".txt"),
              "MAIL FROM:app@example.org\nRCPT TO:authors@example.org\nTLS:yes\nAUTH:yes\n");
  }
  // The window keeps what was typed.
  EXPECT_EQ(TextOf(Item(feedback_window::kSuggestionId)), suggestion);
}

// "附带诊断信息", off unless ticked: the mail then carries the program's
// diagnostics block after the player's text.
TEST_F(FeedbackWindow, DiagnosticsGoWithTheMailOnlyWhenTicked) {
  LoopbackServer server("smtp", {"--make-cert", "--user", "user", "--password", "pw"});
  ASSERT_TRUE(server.Ready());
  DeployFile deploy(MailIni(server));
  feedback_window::SetDiagnostics([] { return std::string("----- 诊断 -----\r\n版本：2.7.1\r\n"); });
  Open();
  EXPECT_EQ(IsDlgButtonChecked(window_, feedback_window::kDiagnosticsId), BST_UNCHECKED);
  Type(feedback_window::kSuggestionId, "没有显示皮肤");
  Type(feedback_window::kNameId, "张三");
  for (bool ticked : {false, true}) {
    SendMessageA(Item(feedback_window::kDiagnosticsId), BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
    Submit();
    AnswerContact("QQ 1");
    ExpectBox("谢谢您宝贵的建议，我们会第一时间看您给出的建议！", 32516);
  }
  // The callback was set apart from any window, so it is cleared for the tests that follow. Both
  // mails have had their result box by now and no longer need it.
  feedback_window::SetDiagnostics({});
  std::string body = mail::FeedbackBody("没有显示皮肤", "张三", "QQ 1");
  for (int n : {1, 2}) {
    ASSERT_TRUE(server.WaitFile("mail-" + std::to_string(n) + ".eml"));
    std::string mail = server.ReadFile("mail-" + std::to_string(n) + ".eml");
    // Mail 1 comes from the unticked pass and mail 2 from the ticked one, whose block follows the
    // body after one blank line.
    std::string expected = n == 1 ? body : body + "\r\n\r\n----- 诊断 -----\r\n版本：2.7.1\r\n";
    EXPECT_EQ(mail.substr(mail.find("\r\n\r\n") + 4), mail::Base64Lines(expected)) << n;
  }
}

TEST_F(FeedbackWindow, WrongKeyOrNoServerEndsWithFailure) {
  LoopbackServer server("smtp", {"--make-cert", "--user", "user", "--password", "pw"});
  ASSERT_TRUE(server.Ready());
  {
    DeployFile deploy(MailIni(server, "another key"));
    Open();
    Type(feedback_window::kSuggestionId, "x");
    Type(feedback_window::kNameId, "y");
    Submit();
    AnswerContact("mail@example.org");
    ExpectBox("反馈失败", 32513);
  }
  {
    // The same window submits again with its boxes still filled; only the deploy file has changed,
    // now to a port where no server is expected.
    DeployFile deploy("[mail]\r\nserver=127.0.0.1\r\nport=1\r\nsender=a@b.org\r\nrecipient=c@d.org\r\n");
    Submit();
    AnswerContact(nullptr);
    ExpectBox("反馈失败", 32513);
  }
  EXPECT_FALSE(server.WaitFile("mail-1.eml", 200));
}

// Closing the window while the mail is on its way: the exchange goes on and
// its result comes all the same, in a box without an owner.
TEST_F(FeedbackWindow, ClosedWhileSendingStillTellsTheResult) {
  LoopbackServer server("slowsmtp", {"--delay", "1"});
  ASSERT_TRUE(server.Ready());
  DeployFile deploy("[mail]\r\nserver=127.0.0.1\r\nport=" + std::to_string(server.Port()) +
                    "\r\nsender=app@example.org\r\nrecipient=authors@example.org\r\n");
  Open();
  Type(feedback_window::kSuggestionId, "建议");
  Type(feedback_window::kNameId, "张三");
  Submit();
  AnswerContact("QQ 1");
  HWND submit = Item(feedback_window::kSubmitId);
  // The disabled button shows that sending has begun. Without this wait the window could be closed
  // before any mail was under way.
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(submit); }));
  EXPECT_EQ(TextOf(submit), feedback_window::kSendingText);
  // A click that was already queued sends nothing more.
  Submit();

  Press(window_, IDCANCEL);
  // Keeps TearDown from pressing a closed window. It still waits for the thread a second time, and
  // that wait has to succeed as well.
  window_ = nullptr;
  ASSERT_TRUE(ui_->WaitFinished(3000));
  // A wait of 0 does not give the mail time to arrive: the window's thread has ended and the file
  // is not there yet, so the exchange outlives the window.
  EXPECT_FALSE(server.WaitFile("mail-1.eml", 0));
  // The window's thread is gone, so the box is looked for in the whole process.
  auto box = WaitBoxOfProcess(GetCurrentProcessId(), 20000);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "谢谢您宝贵的建议，我们会第一时间看您给出的建议！");
  EXPECT_EQ(GetWindow(box->hwnd, GW_OWNER), nullptr);
  Press(box->hwnd, IDOK);
  EXPECT_TRUE(server.WaitFile("mail-1.eml"));
  // Leaves time for a second mail, which the click during sending would have caused had it been
  // taken.
  EXPECT_FALSE(server.WaitFile("mail-2.eml", 1500));
}

}  // namespace
