/*
 * Tests the startup notice fetch and the update prompt separately from the main window.
 * FetchNotice reads its address from a temporary deploy file and gets its page from a loopback
 * server; the fields it returns are what RunUpdatePrompt takes. The prompt blocks its thread, so
 * the tests run it on a UiThread and answer the box from outside. Answering Yes ends the process,
 * so that path runs in a child copy of this executable, which main recognises by its arguments.
 */
#include "online/startup_notice.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/version.h"
#include "tests/driver/program_driver.h"
#include "tests/online/loopback_server.h"
#include "tests/online/window_driver.h"
#include "tests/support/files.h"

namespace {

using online_test::DeployFile;
using online_test::LoopbackServer;

// The Notice page is UTF-8 whatever the program's code page: a u8 literal.
constexpr char8_t kPage[] =
    u8"<html><body><p>最新版2.8.0本</p><p>公新英雄皮肤已上线告</p><p>下载http://127.0.0.1/new.zip地址</p></body></html>";

std::string NoticeIni(const std::string& address) { return "[notice]\r\naddress=" + address + "\r\n"; }

TEST(StartupNotice, FieldsAndStatusFromThePage) {
  // The server takes the Unix path, while this program writes the same file through drive Z. The
  // process id keeps parallel runs from sharing a page.
  std::string unixPage = "/tmp/mumian-notice-page-" + std::to_string(GetCurrentProcessId()) + ".html";
  ASSERT_TRUE(test_support::WriteBytes("Z:" + unixPage, reinterpret_cast<const char*>(kPage)));
  LoopbackServer server("http", {"--page", unixPage});
  ASSERT_TRUE(server.Ready());
  // The address has no scheme here, unlike in the tests below, and the fetch must still work.
  DeployFile deploy(NoticeIni("127.0.0.1:" + std::to_string(server.Port()) + "/notice"));

  startup_notice::Notice n = startup_notice::FetchNotice();
  DeleteFileA(("Z:" + unixPage).c_str());
  EXPECT_EQ(n.fields.version, "2.8.0");
  EXPECT_EQ(n.fields.notice, "新英雄皮肤已上线");
  EXPECT_EQ(n.fields.download, "http://127.0.0.1/new.zip");
  EXPECT_EQ(n.statusText, "公告:新英雄皮肤已上线");
  std::string r = server.Requests().at(0);
  EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET /notice HTTP/1.1");
}

TEST(StartupNotice, OfflineGivesNoNoticeAndNoPrompt) {
  int port;
  {
    LoopbackServer probe("http");
    ASSERT_TRUE(probe.Ready());
    port = probe.Port();
  }
  DeployFile deploy(NoticeIni("http://127.0.0.1:" + std::to_string(port) + "/notice"));
  DWORD start = GetTickCount();
  startup_notice::Notice n = startup_notice::FetchNotice();
  EXPECT_EQ(n.statusText, "公告:");
  EXPECT_EQ(n.fields.version, "");
  // An empty version must open no box. On a thread of its own, an unexpected box shows up as a
  // timeout of WaitFinished instead of blocking the test right here.
  online_test::UiThread ui([&] { startup_notice::RunUpdatePrompt(n.fields); });
  EXPECT_TRUE(ui.WaitFinished(2000));
  EXPECT_LT(GetTickCount() - start, 4000u);
}

// Pages that do not count, each with the fields of a newer version in it.
TEST(StartupNotice, OnlyAWholePageAnswered200Counts) {
  std::string unixPage = "/tmp/mumian-notice-page-" + std::to_string(GetCurrentProcessId()) + ".html";
  ASSERT_TRUE(test_support::WriteBytes("Z:" + unixPage, reinterpret_cast<const char*>(kPage)));
  LoopbackServer server("http", {"--page", unixPage});
  ASSERT_TRUE(server.Ready());
  struct Case {
    const char* path;
    DWORD mostMs;
  } cases[] = {
      {"/notice-missing", 3000},  // the page with status 404
      {"/large", 3000},           // the page followed by 200 KB
      // One byte a second, status line included: only the deadline ends it.
      {"/trickle", startup_notice::kFetchDeadlineMs + 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DeployFile deploy(NoticeIni("http://127.0.0.1:" + std::to_string(server.Port()) + c.path));
    DWORD start = GetTickCount();
    startup_notice::Notice n = startup_notice::FetchNotice();
    EXPECT_LT(GetTickCount() - start, c.mostMs);
    // The page holds a valid notice and version 2.8.0, so empty fields show that the whole answer
    // was dropped rather than used in part.
    EXPECT_EQ(n.statusText, "公告:");
    EXPECT_EQ(n.fields.version, "");
    EXPECT_EQ(n.fields.download, "");
  }
  DeleteFileA(("Z:" + unixPage).c_str());
}

TEST(UpdatePrompt, SameVersionAsksNothingOtherVersionAsksAndNoReturns) {
  // The same version, and a field that is no version number, ask nothing.
  for (std::string version : {std::string(product::kVersion), std::string(product::kVersion) + " "}) {
    notice::Fields quietFields{version, "", "http://127.0.0.1/x"};
    online_test::UiThread quiet([&] { startup_notice::RunUpdatePrompt(quietFields); });
    EXPECT_TRUE(quiet.WaitFinished(2000)) << version;
  }

  // Any other version asks, an older one too.
  notice::Fields older{"2.7.0", "", "http://127.0.0.1/x"};
  online_test::UiThread ui([&] { startup_notice::RunUpdatePrompt(older); });
  auto box = online_test::WaitBox(ui.Id());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "您使用的不是最新版，请更新到最新版v2.7.0");
  EXPECT_TRUE(box->yes && box->no);
  EXPECT_EQ(box->icon, 32513);
  online_test::Press(box->hwnd, IDNO);
  // The thread finishes only if RunUpdatePrompt returns after No, so this also shows that the
  // program goes on running.
  EXPECT_TRUE(ui.WaitFinished(3000));
}

// On Yes the program opens the download address and ends: run in a child.
struct YesCase {
  const char* name;
  const char* download;
  bool opened;
};

TEST(UpdatePrompt, YesOpensOnlyWebAddressesAndEndsTheProgram) {
  const YesCase cases[] = {
      {"WebAddress", "https://127.0.0.1/new.zip", true},
      {"LocalProgram", "C:\\windows\\notepad.exe", false},
      {"FileAddress", "file:///C:/windows/notepad.exe", false},
  };
  for (const YesCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log = online_test::AsciiTempPath("opened.log");
    // Set up before the child starts, so that whatever the child opens is recorded.
    driver::ShellRecorder recorder(log);
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    // Starts this executable again in the form main expects: with the program name, the flag, the
    // version and the download address, argc is 4. The quotes keep a path with spaces in one
    // argument.
    std::string command = std::string("\"") + self + "\" --prompt-child 2.8.0 \"" + c.download + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    auto box = online_test::WaitBoxOfProcess(pi.dwProcessId);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "您使用的不是最新版，请更新到最新版v2.8.0");
    online_test::Press(box->hwnd, IDYES);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    // Preset to a value other than 0, so that a failed query can't pass for a clean exit.
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    // Exit code 0 comes from the prompt ending the process. Had RunUpdatePrompt returned, main
    // would have given 7.
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (c.opened) {
      ASSERT_TRUE(recorder.WaitOpened(1));
      EXPECT_EQ(recorder.Opened().at(0), c.download);
    } else {
      // Leaves time for an unwanted opening to reach the log before the log is checked for being
      // empty.
      Sleep(500);
      EXPECT_TRUE(recorder.Opened().empty());
    }
    DeleteFileA(log.c_str());
  }
}

}  // namespace

// Replaces the stock test main because the child mode has to be handled before the test framework
// starts; otherwise the child would run the whole suite again.
int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--prompt-child") == 0) {
    startup_notice::RunUpdatePrompt(notice::Fields{argv[2], "", argv[3]});
    return 7;  // declined
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
