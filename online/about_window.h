// The About window: the two group links, a "反馈" button that opens the
// Feedback window over it, and the web-site label.
#pragma once

#include <windows.h>

namespace about_window {

enum : int {
  kGroupLabelId = 2101,  // "①群:" and "②群:"
  kPicture1Id = 2102,    // opens the first group's join page
  kPicture2Id = 2103,    // opens the second group's join page
  kFeedbackId = 2104,    // "反馈": the Feedback window over this one
  kWebsiteId = 2105,     // the product's web site
};

inline constexpr char kTitle[] = "关于";

// Opens a fresh About window modally over `owner` (may be null) and
// returns when it is closed.
void ShowModal(HWND owner);

}  // namespace about_window
