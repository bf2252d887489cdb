// How the program ends: 退出 (window and tray), a restart after
// "重置游戏路径", a Yes to the update prompt, or the end of the Windows
// session. While package operations run or wait, the window goes away at
// once and the program ends only once the running operation and every one
// queued behind it have finished: ending in the middle of one (a
// half-merged "移至DATA", a champion's folder moved aside) would leave the
// game folder half changed, and the queued ones would vanish without a
// word. Owned by the main window; the interface thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace program_ending {

enum class How { kNone, kExit, kRestart };

class Ending {
 public:
  // The main window, and its menu bar, whose show/hide item follows the
  // window while it is hidden for the ending. `trayTip` gives the tray's
  // tip for a program that goes on (a restart that could not start).
  void Attach(HWND window, HMENU menuBar, std::function<std::string()> trayTip);

  // Whether an ending is under way: the window takes no new work then.
  bool UnderWay() const { return how_ != How::kNone; }

  // Ends the program now when no operation runs or waits; else hides the
  // window, says "正在完成…" in the tray tip and ends once the queue is idle
  // (the window then gets msg::kOperationsIdle). 退出 wins over a restart
  // asked for before it.
  void Request(How how);
  void OnOperationsIdle();

  // Log-off or shut-down: with nothing running the program ends with the
  // session; otherwise it asks Windows to wait, names what it is finishing
  // and ends once that is done.
  LRESULT OnQueryEndSession();
  // The session ends whatever was answered: waits for the operation worker
  // for a bounded time, the one wait of the interface thread.
  void OnEndSession(bool ending);

 private:
  void Finish();

  HWND window_ = nullptr;
  HMENU menuBar_ = nullptr;
  std::function<std::string()> trayTip_;
  How how_ = How::kNone;
  bool blockingSessionEnd_ = false;  // a shutdown block reason is set
  bool hiddenForEnding_ = false;     // the ending hid a window the player had shown
};

}  // namespace program_ending
