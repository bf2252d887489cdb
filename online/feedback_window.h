// The Feedback window: a suggestion, a name (or "匿名"), a contact asked for
// on submission, sent as one mail to the deployment's recipient.
#pragma once

#include <windows.h>

#include <string>

namespace feedback_window {

// Control ids, for tests that drive the window.
enum : int {
  kSuggestionId = 2001,  // 编辑框_建议
  kNameLabelId = 2002,   // 透明标签1
  kNameId = 2003,        // 编辑框_名字
  kAnonymousId = 2004,   // 选择框1
  kSubmitId = 2005,      // 按钮1
};

inline constexpr char kTitle[] = "反馈";
inline constexpr char kContactPrompt[] = "请留下您的联系方式哦，方便我们日后联系哦！";
inline constexpr char kContactPreset[] = "QQ号、邮箱、手机";

// Opens the window modally over `owner` (may be null) and returns when the
// user closes it. Runs the mail exchange on the calling (interface) thread.
void ShowModal(HWND owner);

// The contact the user last confirmed in this run; empty at start.
const std::string& ContactText();

}  // namespace feedback_window
