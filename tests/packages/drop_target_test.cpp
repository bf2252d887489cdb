// Real drops: another process drags files with OLE onto a window registered
// with the drop target, as the shell does.
#include "packages/drop_target.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include "base/program_paths.h"
#include "packages/operation_queue.h"
#include "packages/package_commands.h"
#include "tests/packages/file_drag.h"
#include "tests/packages/package_fixture.h"
#include "tests/support/child_process.h"

namespace {

// The centre of the 300 by 200 window that SetUp puts at (100, 100): 100 + 150 and 100 + 100. The
// child process aims at this same constant, so moving the window means changing it too.
constexpr POINT kDropPoint = {250, 200};

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

class DropTargetTest : public test_packages::PackageTest {
 protected:
  void SetUp() override {
    // Drop targets need OLE on the thread that registers them, and that thread must go on handling
    // messages.
    OleInitialize(nullptr);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "MumianDropTest";
    // The class is never unregistered, so in later tests of one run this call fails and the window
    // uses the class already there. That is why the result is not checked.
    RegisterClassA(&windowClass);
    // Topmost, so that ordinary windows on the desktop do not cover the drop point and receive the
    // drag instead.
    window_ = CreateWindowExA(WS_EX_TOPMOST, "MumianDropTest", "drop", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    Pump(200);
  }
  // The order matters: the target is revoked while its window still exists, and OLE is closed
  // last. Revoke also runs after the test that registered nothing.
  void TearDown() override {
    drop_target::Revoke(window_);
    DestroyWindow(window_);
    OleUninitialize();
  }

  void Pump(DWORD ms) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      Sleep(5);
    }
  }

  // Starts this program as the drag source and keeps the window's messages
  // flowing until it has ended. Returns its exit code, the drop effect.
  DWORD DragFromChild(const std::vector<std::string>& paths) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    // Each path is quoted because one of them holds a space and must reach the child as a single
    // argument.
    std::string commandLine = "\"" + std::string(self) + "\" --drag";
    for (const std::string& path : paths) commandLine += " \"" + path + "\"";
    PROCESS_INFORMATION pi = {};
    EXPECT_TRUE(test_support::StartChild(self, commandLine, 0, FALSE, nullptr, &pi));
    DWORD start = GetTickCount();
    for (;;) {
      // OLE brings the child's drag calls to this thread through its message queue, so a plain
      // wait on the process would leave both sides stuck. The 100 ms limit lets the time check
      // below run even when no message comes.
      DWORD woke = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 100, QS_ALLINPUT);
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      if (woke == WAIT_OBJECT_0) break;
      if (GetTickCount() - start > 30000) {
        TerminateProcess(pi.hProcess, 1);
        // A non-fatal failure, so the handles below are still closed.
        ADD_FAILURE() << "drag did not end";
        break;
      }
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  }

  HWND window_ = nullptr;
};

TEST_F(DropTargetTest, DeliversOnePathAloneAndSeveralEachEndedByLineBreak) {
  std::vector<std::string> received;
  ASSERT_TRUE(drop_target::Register(window_, [&](drop_target::DroppedFiles dropped) {
    EXPECT_TRUE(dropped.namesNotInCodePage.empty());
    received.push_back(std::move(dropped.text));
  }));
  std::string a = Outside("下载\\阿狸 皮肤.zip");
  std::string b = Outside("下载\\b.zip");
  ASSERT_TRUE(test_support::MakeFolders(Outside("下载")));
  ASSERT_TRUE(test_support::WriteBytes(a, "PK"));
  ASSERT_TRUE(test_support::WriteBytes(b, "PK"));

  EXPECT_EQ(DragFromChild({a}), static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(DragFromChild({a, b}), static_cast<DWORD>(DROPEFFECT_COPY));
  // Checked straight after the second drag, so the handler must have run while DragFromChild was
  // still dispatching messages.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], a);
  EXPECT_EQ(received[1], a + "\r\n" + b + "\r\n");
}

TEST_F(DropTargetTest, DroppedPackageIsImportedThroughTheQueue) {
  ASSERT_TRUE(drop_target::Register(
      window_, [&](drop_target::DroppedFiles dropped) { package_commands::Drop(ui_, std::move(dropped)); }));
  std::string package = MakePackage("a.zip", test_packages::PackageEntries("DATA", "Ahri"));
  EXPECT_EQ(DragFromChild({package}), static_cast<DWORD>(DROPEFFECT_COPY));
  // The drag can end before the queued import has, so the files are read only once the queue is
  // idle.
  operation_queue::WaitIdle();
  EXPECT_EQ(test_support::ReadBytes(Skin("a.zip")), test_support::ReadBytes(package));
  EXPECT_EQ(test_support::ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip");
  EXPECT_EQ(HeroOf("a.zip"), "九尾妖狐 - 阿狸");
}

TEST_F(DropTargetTest, WindowWithoutTargetAcceptsNothing) {
  std::string a = Outside("a.zip");
  ASSERT_TRUE(test_support::WriteBytes(a, "PK"));
  // Without Register the effect is none, which shows that the copy effect in the other tests comes
  // from the target.
  EXPECT_EQ(DragFromChild({a}), static_cast<DWORD>(DROPEFFECT_NONE));
}

}  // namespace

int main(int argc, char** argv) {
  // The test program is its own drag source. This comes before GoogleTest starts, so the child
  // runs no tests and its exit code is the drop effect alone.
  if (argc >= 3 && std::string(argv[1]) == "--drag") {
    std::vector<std::string> paths(argv + 2, argv + argc);
    return static_cast<int>(test_packages::DragFilesOnto(kDropPoint, paths));
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
