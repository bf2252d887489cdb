// The About window: the two group links, a "反馈" button that opens the
// Feedback window over it, and the web-site label.
#pragma once

#include <windows.h>

namespace about_window {

enum : int {
  kGroupLabelId = 2101,  // 透明标签1
  kPicture1Id = 2102,    // 图片框1
  kPicture2Id = 2103,    // 图片框2
  kFeedbackId = 2104,    // 按钮1
  kWebsiteId = 2105,     // 透明标签2
};

inline constexpr char kTitle[] = "关于";

// Opens a fresh About window modally over `owner` (may be null) and
// returns when it is closed.
void ShowModal(HWND owner);

}  // namespace about_window
