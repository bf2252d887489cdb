// The startup notice and the update prompt in the real program, against a
// Notice page served on loopback: status text, no prompt for the same
// version or offline, the prompt for another version answered No and Yes,
// and a window that is usable at once whatever the notice server does.
#include <gtest/gtest.h>

#include <memory>

#include "app/command_ids.h"
#include "base/version.h"
#include "online/startup_notice.h"
#include "tests/driver/program_driver.h"
#include "tests/online/loopback_server.h"
#include "tests/support/named_case.h"

namespace {

using driver::Program;
using driver::Sandbox;
using online_test::LoopbackServer;

// The page is UTF-8 whatever the program's code page.
std::string Page(const std::string& version, const std::string& download) {
  return reinterpret_cast<const char*>(u8"<html><body><p>最新版") + version +
         reinterpret_cast<const char*>(u8"本</p><p>公周末双倍经验告</p><p>下载") + download +
         reinterpret_cast<const char*>(u8"地址</p></body></html>");
}

class NoticeInProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
  }
  // Serves `page` and points the program at `path` on that server through
  // deploy.ini beside it.
  bool Serve(const std::string& page, const std::string& path = "/notice") {
    pagePath_ = "/tmp/mumian-notice-" + std::to_string(GetCurrentProcessId()) + ".html";
    if (!test_support::WriteBytes("Z:" + pagePath_, page)) return false;
    server_ = std::make_unique<LoopbackServer>("http", std::vector<std::string>{"--page", pagePath_});
    if (!server_->Ready()) return false;
    return PointAt("http://127.0.0.1:" + std::to_string(server_->Port()) + path);
  }
  bool PointAt(const std::string& address) {
    return test_support::WriteBytes(sandbox_.ProgramPath("deploy.ini"), "[notice]\r\naddress=" + address + "\r\n");
  }
  void TearDown() override { DeleteFileA(("Z:" + pagePath_).c_str()); }

  Sandbox sandbox_;
  Program program_{sandbox_};
  std::unique_ptr<LoopbackServer> server_;
  std::string pagePath_;
};

TEST_F(NoticeInProgramTest, SameVersionShowsNoticeWithoutPrompt) {
  ASSERT_TRUE(Serve(Page(std::string(product::kVersion), "http://127.0.0.1/new.zip")));
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(program_.WaitReady());
  EXPECT_TRUE(driver::WaitFor([&] { return program_.StatusText() == "公告:周末双倍经验"; }, 5000));
  EXPECT_FALSE(program_.WaitMessageBox(1500).has_value());
}

TEST_F(NoticeInProgramTest, PageWithoutMarkersKeepsStatusAndAsksNothing) {
  ASSERT_TRUE(Serve("<html><body>maintenance</body></html>"));
  ASSERT_TRUE(program_.Start());
  ASSERT_TRUE(program_.WaitReady());
  EXPECT_FALSE(program_.WaitMessageBox(1500).has_value());
  EXPECT_EQ(program_.StatusText(), "公告:");
}

struct ServerCase : test_support::NamedCase {
  std::string path;    // on the loopback server; empty: nothing listens on the port
  std::string page;    // the Notice page behind the routes that serve one
  std::string status;  // the status text once the fetch has ended
  bool held = false;   // the server holds the request: only the deadline ends the fetch
};

class NoticeServerTest : public NoticeInProgramTest, public testing::WithParamInterface<ServerCase> {};

// The window is usable as soon as the local start is done, and asks nothing
// of a server that refuses, never answers, answers late, trickles, answers
// with an error page or is a network's login portal.
TEST_P(NoticeServerTest, WindowUsableAtOnceAndNoPrompt) {
  const ServerCase& c = GetParam();
  if (c.path.empty()) {
    int port;
    {
      LoopbackServer probe("http");
      ASSERT_TRUE(probe.Ready());
      port = probe.Port();
    }
    ASSERT_TRUE(PointAt("http://127.0.0.1:" + std::to_string(port) + "/notice"));
  } else {
    ASSERT_TRUE(Serve(c.page, c.path));
  }
  ASSERT_TRUE(program_.Start());
  // Usable before the server has answered: the fetch begins once the window
  // is, and never holds it up (how soon is measured in bench/).
  ASSERT_TRUE(program_.WaitReady(60000));
  if (c.held && !c.page.empty()) {
    EXPECT_EQ(program_.StatusText(), "公告:") << "the window waited for the notice";
  }
  // A prompt would have come by the time the fetch ends: at once when the
  // server answers or refuses, by the deadline when it holds the request.
  EXPECT_FALSE(program_.WaitMessageBox(c.held ? startup_notice::kFetchDeadlineMs + 1500 : 3000).has_value());
  EXPECT_EQ(program_.StatusText(), c.status);
  EXPECT_TRUE(program_.Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeServerTest,
    testing::Values(ServerCase{{"Refused"}, "", "", "公告:"},
                    ServerCase{{"Silent"}, "/silent", "", "公告:", true},
                    // Answers after 8 s: the notice comes late, into a window already in use.
                    ServerCase{{"Slow"}, "/slow", Page(std::string(product::kVersion), "http://127.0.0.1/x.zip"),
                               "公告:周末双倍经验", true},
                    ServerCase{{"Trickling"}, "/trickle", Page("2.8.0", "http://127.0.0.1/x.zip"), "公告:", true},
                    ServerCase{{"NotFoundPage"}, "/notice-missing", Page("2.8.0", "http://127.0.0.1/x.zip"), "公告:"},
                    // "版权所有 © 2026 本站保留一切权利" holds "版" … "本".
                    ServerCase{{"LoginPortal"}, "/portal", "", "公告:"}),
    test_support::CaseName());

TEST_F(NoticeInProgramTest, OtherVersionAskedAfterWindowIsUsableAndNoKeepsRunning) {
  driver::ShellRecorder shell(sandbox_.Root() + "\\shell.log");
  ASSERT_TRUE(Serve(Page("2.8.0", "http://127.0.0.1/new.zip")));
  ASSERT_TRUE(program_.Start());
  auto box = program_.WaitMessageBox(15000);
  ASSERT_TRUE(box.has_value());
  ASSERT_TRUE(program_.WaitMainWindow());
  EXPECT_TRUE(program_.Enabled());
  EXPECT_EQ(box->caption, "信息：");
  EXPECT_EQ(box->text, "您使用的不是最新版，请更新到最新版v2.8.0");
  EXPECT_TRUE(box->hasYes && box->hasNo);
  EXPECT_TRUE(box->errorIcon);
  ASSERT_TRUE(program_.Press(box->hwnd, IDNO));
  Sleep(500);
  EXPECT_TRUE(program_.Running());
  EXPECT_TRUE(shell.Opened().empty());
}

struct YesCase : test_support::NamedCase {
  std::string download;
  bool opened;
};

class UpdateYesTest : public NoticeInProgramTest, public testing::WithParamInterface<YesCase> {};

TEST_P(UpdateYesTest, YesOpensOnlyWebAddressesAndEndsTheProgram) {
  driver::ShellRecorder shell(sandbox_.Root() + "\\shell.log");
  ASSERT_TRUE(Serve(Page("2.8.0", GetParam().download)));
  ASSERT_TRUE(program_.Start());
  auto box = program_.WaitMessageBox(15000);
  ASSERT_TRUE(box.has_value());
  ASSERT_TRUE(program_.Press(box->hwnd, IDYES));
  EXPECT_EQ(program_.ExitCodeWithin(10000), 0u);
  if (GetParam().opened) {
    ASSERT_TRUE(shell.WaitOpened(1));
    EXPECT_EQ(shell.Opened().front(), GetParam().download);
  } else {
    Sleep(1000);
    EXPECT_TRUE(shell.Opened().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateYesTest,
                         testing::Values(YesCase{{"Http"}, "http://127.0.0.1/mumian-2.8.0.zip", true},
                                         YesCase{{"Https"}, "https://127.0.0.1/mumian-2.8.0.zip", true},
                                         YesCase{{"LocalProgram"}, "C:\\windows\\system32\\cmd.exe", false},
                                         YesCase{{"FileAddress"}, "file:///C:/windows/notepad.exe", false}),
                         test_support::CaseName());

}  // namespace
