#include "app/program_ending.h"

#include <utility>

#include "app/app_messages.h"
#include "app/command_ids.h"
#include "app/preview_window.h"
#include "base/file_system.h"
#include "base/settings.h"
#include "base/version.h"
#include "desktop/self_restart.h"
#include "desktop/tray_icon.h"
#include "packages/operation_queue.h"

namespace program_ending {
namespace {

// How long the end of the Windows session waits for a running operation.
constexpr DWORD kSessionEndWaitMs = 20000;

}  // namespace

void Ending::Attach(HWND window, HMENU menuBar, std::function<std::string()> trayTip) {
  window_ = window;
  menuBar_ = menuBar;
  trayTip_ = std::move(trayTip);
}

// The end of the program, once nothing is left to finish.
void Ending::Finish() {
  if (blockingSessionEnd_) {
    ShutdownBlockReasonDestroy(window_);
    blockingSessionEnd_ = false;
  }
  switch (how_) {
    case How::kExit:
      DestroyWindow(window_);
      return;
    case How::kRestart:
      settings::WriteGameFolder("");
      self_restart::Run();
      // Still here: the restart could not start (the player has been told),
      // and the program goes on as it was.
      how_ = How::kNone;
      if (trayTip_) tray_icon::SetTip(trayTip_());
      if (hiddenForEnding_) {
        hiddenForEnding_ = false;
        CheckMenuItem(menuBar_, cmd::kShowHide, MF_BYCOMMAND | MF_CHECKED);
        ShowWindow(window_, SW_SHOW);
      }
      return;
    case How::kNone:
      return;
  }
}

void Ending::Request(How how) {
  if (how_ != How::kNone) {
    if (how == How::kExit) how_ = How::kExit;  // 退出 wins over a restart
    return;
  }
  how_ = how;
  if (!operation_queue::Program().Busy()) {
    Finish();
    return;
  }
  hiddenForEnding_ = IsWindowVisible(window_) != FALSE;
  CheckMenuItem(menuBar_, cmd::kShowHide, MF_BYCOMMAND | MF_UNCHECKED);
  ShowWindow(window_, SW_HIDE);
  // The preview goes with the window (an owned window stays on screen when
  // its owner is only hidden).
  preview_window::Close();
  tray_icon::SetTip(std::string(product::kName) + " 正在完成…");
  HWND window = window_;
  operation_queue::Program().NotifyWhenIdle([window] { PostMessageA(window, msg::kOperationsIdle, 0, 0); });
}

void Ending::OnOperationsIdle() {
  if (how_ == How::kNone) return;
  // A question answered meanwhile (a drop's conflicts) may have queued more.
  if (operation_queue::Program().Busy()) {
    HWND window = window_;
    operation_queue::Program().NotifyWhenIdle([window] { PostMessageA(window, msg::kOperationsIdle, 0, 0); });
    return;
  }
  Finish();
}

LRESULT Ending::OnQueryEndSession() {
  if (!operation_queue::Program().Busy()) return TRUE;
  std::string label = operation_queue::Program().RunningLabel();
  std::wstring reason = files::Widen("木棉皮肤挂载器正在完成：" + (label.empty() ? std::string("皮肤包操作") : label));
  blockingSessionEnd_ = ShutdownBlockReasonCreate(window_, reason.c_str()) != FALSE;
  Request(How::kExit);
  return FALSE;
}

// The process is ended as soon as this returns. Here alone the interface
// thread waits for the operation worker, for a bounded time, because the
// alternative is the operation cut off halfway (a start afterwards would
// still roll it back from its journal).
void Ending::OnEndSession(bool ending) {
  if (!ending) return;
  operation_queue::Program().WaitIdleFor(kSessionEndWaitMs);
}

}  // namespace program_ending
