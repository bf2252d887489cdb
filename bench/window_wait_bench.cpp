// How long the player waits for the window, measured on the real program.
//
// 1. Time from the program's start to a usable (enabled) main window, once
//    without a notice address and once with a notice server that accepts the
//    connection and never answers; prints both and their difference (goal:
//    the difference under 1 s).
// 2. While a feedback mail goes to a server that waits 5 s before each
//    reply, this process asks the program's interface thread every 20 ms
//    (SendMessageTimeout with WM_NULL) and prints the longest time one ask
//    went unanswered (goal: under 100 ms).
//
// 3. Time from the program's start to a usable window with 1,000 packages
//    in the Skins folder against the start with none, beside a minimal Win32
//    window program started the same way (goal: 1,000 packages take at most
//    1.2 times the start with none).
//
// Each figure of 1 and 2 is printed with the one the program gave before its
// window stopped waiting on the network (measured with this benchmark, same
// machine).
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "bench/bench_clock.h"
#include "online/contact_dialog.h"
#include "online/feedback_window.h"
#include "tests/driver/program_driver.h"
#include "tests/online/loopback_server.h"
#include "tests/packages/zip_maker.h"
#include "tests/support/files.h"

namespace {

// The program before the change: the notice fetch ran before the window was
// enabled, and the mail exchange ran on the interface thread.
constexpr double kBeforeNoAddressMs = 261;
constexpr double kBeforeSilentServerMs = 5232;
constexpr double kBeforeLongestUnansweredMs = 2031;

constexpr char kSandboxParent[] = "C:\\mumian-bench";
constexpr int kStartRuns = 3;
constexpr int kPackageStartRuns = 7;

// Milliseconds.
double Now() { return 1000.0 * bench::NowSeconds(); }

void Fail(const char* what) {
  std::printf("window_wait: %s\n", what);
  std::fflush(stdout);
  ExitProcess(1);
}

// A program folder and game folder with the given deploy.ini (none when empty).
void LayOut(driver::Sandbox& sandbox, const std::string& deployIni) {
  sandbox.LayOutGame();
  sandbox.ConfigureProgram();
  if (!deployIni.empty()) test_support::WriteBytes(sandbox.ProgramPath("deploy.ini"), deployIni);
}

void Exit(driver::Program& program) {
  program.Command(cmd::kExit);
  if (!program.WaitExit(10000)) program.Kill();
}

// Start to enabled main window, in milliseconds.
double StartToUsable(const std::string& deployIni) {
  driver::Sandbox sandbox(kSandboxParent);
  LayOut(sandbox, deployIni);
  driver::Program program(sandbox);
  double start = Now();
  if (!program.Start()) Fail("the program did not start");
  if (!program.WaitMainWindow(30000)) Fail("no main window");
  while (!program.Enabled()) {
    if (Now() - start > 60000) Fail("the window never became usable");
    Sleep(5);
  }
  double took = Now() - start;
  Exit(program);
  return took;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A game folder with `count` small packages as players have them (one
// champion folder and a texture each), every other one mounted and every
// other one with its champion recorded.
void LayOutPackages(driver::Sandbox& sandbox, int count) {
  std::string mountList(driver::kDefaultMountList);
  std::string heroes;
  const char* champions[] = {"Ahri", "Annie", "Garen", "Yasuo", "Zed"};
  for (int i = 0; i < count; ++i) {
    std::string name = "皮肤包-" + std::to_string(i) + ".zip";
    std::string champion = champions[i % 5];
    if (!test_packages::MakeZip(sandbox.GamePath("Game\\Skins\\" + name),
                                test_packages::PackageEntries("DATA", champion, name))) {
      Fail("a package could not be made");
    }
    if (i % 2 == 0) mountList += "\r\nSkins\\" + name;
    if (i % 4 < 2) heroes += "[" + name + "]\r\n值=" + champion + "\r\n";
  }
  test_support::WriteBytes(sandbox.MountListPath(), mountList);
  test_support::WriteBytes(sandbox.HeroNamePath(), heroes);
}

// Start to enabled main window of `program`, in milliseconds.
double TimeStart(driver::Program& program) {
  double start = Now();
  if (!program.Start()) Fail("the program did not start");
  if (!program.WaitMainWindow(30000)) Fail("no main window");
  while (!program.Enabled()) {
    if (Now() - start > 60000) Fail("the window never became usable");
    Sleep(2);
  }
  double took = Now() - start;
  Exit(program);
  return took;
}

struct StartFigures {
  double none = 0, many = 0, minimal = 0;  // ms, the fastest start of each
};

// The program with no package and with `count`, and the minimal window
// program, each started kPackageStartRuns times in turn so that a slow
// moment of the machine falls on all alike.
StartFigures StartWithPackages(int count) {
  driver::Sandbox empty(kSandboxParent);
  LayOut(empty, "");
  driver::Sandbox full(kSandboxParent);
  LayOut(full, "");
  LayOutPackages(full, count);
  driver::Program none(empty);
  driver::Program many(full);
  driver::Program minimal(empty, test_support::ToWindowsPath(MUMIAN_MINIMAL_WINDOW_EXE));
  TimeStart(many);  // warm-up: the first start with a game folder takes its snapshot
  std::vector<double> a, b, c;
  for (int i = 0; i < kPackageStartRuns; ++i) {
    a.push_back(TimeStart(none));
    b.push_back(TimeStart(many));
    c.push_back(TimeStart(minimal));
  }
  // The fastest of each: other load on the machine only ever adds time.
  StartFigures f;
  f.none = *std::min_element(a.begin(), a.end());
  f.many = *std::min_element(b.begin(), b.end());
  f.minimal = *std::min_element(c.begin(), c.end());
  return f;
}

double MedianStartToUsable(const std::string& deployIni) {
  std::vector<double> times;
  for (int i = 0; i < kStartRuns; ++i) times.push_back(StartToUsable(deployIni));
  return Median(times);
}

// A dialog (class #32770) of the program with this caption.
HWND WaitDialog(const driver::Program& program, const std::string& caption, DWORD ms = 10000) {
  HWND found = nullptr;
  driver::WaitFor(
      [&] {
        for (HWND h : program.MessageBoxes()) {
          char text[256] = {};
          GetWindowTextA(h, text, sizeof text);
          if (caption == text) found = h;
        }
        return found != nullptr;
      },
      ms);
  return found;
}

void SetText(HWND control, const char* text) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, &ignored);
}

struct FeedbackFigures {
  double longestUnanswered = 0;  // ms
  double sendTook = 0;           // ms, from the contact's confirmation to the result box
  bool succeeded = false;
};

FeedbackFigures FeedbackToSlowServer() {
  online_test::LoopbackServer server("slowsmtp", {"--delay", "5"});
  if (!server.Ready()) Fail("the slow mail server did not start");
  driver::Sandbox sandbox(kSandboxParent);
  LayOut(sandbox, "[mail]\r\nserver=127.0.0.1\r\nport=" + std::to_string(server.Port()) +
                      "\r\nsender=player@example.org\r\nrecipient=authors@example.org\r\n");
  driver::Program program(sandbox);
  if (!program.Start() || !program.WaitReady(30000)) Fail("the program did not become usable");

  program.Command(cmd::kFeedback);
  HWND feedback = WaitDialog(program, feedback_window::kTitle);
  if (!feedback) Fail("no feedback window");
  SetText(GetDlgItem(feedback, feedback_window::kSuggestionId), "列表能再宽一点吗");
  SetText(GetDlgItem(feedback, feedback_window::kNameId), "玩家");
  driver::Click(feedback, feedback_window::kSubmitId);
  HWND contact = WaitDialog(program, feedback_window::kContactPrompt);
  if (!contact) Fail("no contact dialog");
  SetText(GetDlgItem(contact, contact_dialog::kInputId), "QQ 10001");

  FeedbackFigures f;
  double start = Now();
  driver::Click(contact, IDOK);
  HWND result = nullptr;
  while (!result) {
    if (Now() - start > 90000) Fail("the feedback send never ended");
    double asked = Now();
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(feedback, WM_NULL, 0, 0, SMTO_NORMAL, 90000, &ignored);
    f.longestUnanswered = std::max(f.longestUnanswered, Now() - asked);
    result = WaitDialog(program, "信息：", 0);
    if (!result) Sleep(20);
  }
  f.sendTook = Now() - start;
  char text[512] = {};
  GetDlgItemTextA(result, 0xFFFF, text, sizeof text);
  f.succeeded = std::string(text) != "反馈失败";
  program.Press(result, IDOK);
  Exit(program);
  return f;
}

void PrintFigure(const char* what, double now, double before) {
  if (before > 0) {
    std::printf("%s %.0f ms (before: %.0f ms)", what, now, before);
  } else {
    std::printf("%s %.0f ms", what, now);
  }
}

// 1: the time to a usable window with and without a silent notice server.
void MeasureNoticeWait() {
  double withoutAddress = MedianStartToUsable("");
  double withSilentServer;
  {
    online_test::LoopbackServer silent("http");
    if (!silent.Ready()) Fail("the notice server did not start");
    withSilentServer =
        MedianStartToUsable("[notice]\r\naddress=http://127.0.0.1:" + std::to_string(silent.Port()) + "/silent\r\n");
  }
  double difference = withSilentServer - withoutAddress;
  PrintFigure("window_wait: usable window (median of 3 starts) without a notice address", withoutAddress,
              kBeforeNoAddressMs);
  PrintFigure(", with a notice server that never answers", withSilentServer, kBeforeSilentServerMs);
  PrintFigure("; difference", difference,
              kBeforeSilentServerMs > 0 ? kBeforeSilentServerMs - kBeforeNoAddressMs : 0);
  std::printf("; goal under 1000 ms: %s\n", difference < 1000 ? "met" : "MISSED");
  std::fflush(stdout);
}

// 2: the interface thread while feedback goes to a slow server.
void MeasureFeedback() {
  FeedbackFigures f = FeedbackToSlowServer();
  PrintFigure("window_wait: feedback to a server that waits 5 s before each reply: interface thread longest unanswered",
              f.longestUnanswered, kBeforeLongestUnansweredMs);
  std::printf("; goal under 100 ms: %s; the send ended after %.0f ms with %s\n",
              f.longestUnanswered < 100 ? "met" : "MISSED", f.sendTook,
              f.succeeded ? "the thank-you box" : "the failure box (the greeting came after the reply wait)");
  std::fflush(stdout);
}

// 3: the start with 1,000 packages (or `count`).
void MeasurePackageStart(int count = 1000) {
  StartFigures starts = StartWithPackages(count);
  std::printf("window_wait: usable window (fastest of %d starts) with no package %.0f ms, with %d packages %.0f ms "
              "(ratio %.2f; %.3f ms per package); a minimal window program %.0f ms; goal ratio <= 1.2: %s\n",
              kPackageStartRuns, starts.none, count, starts.many, starts.many / starts.none,
              (starts.many - starts.none) / count, starts.minimal, starts.many <= 1.2 * starts.none ? "met" : "MISSED");
  std::fflush(stdout);
}

}  // namespace

// With the argument "starts" (and optionally a number of packages) only the
// third measurement runs.
int main(int argc, char** argv) {
  test_support::MakeFolders(kSandboxParent);
  StartToUsable("");  // warm-up: the first start of a session is slower
  if (argc > 1 && std::string(argv[1]) == "starts") {
    MeasurePackageStart(argc > 2 ? std::atoi(argv[2]) : 1000);
  } else {
    MeasureNoticeWait();
    MeasureFeedback();
    MeasurePackageStart();
  }
  test_support::RemoveTree(kSandboxParent);
  return 0;
}
