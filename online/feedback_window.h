// The Feedback window: a suggestion, a name (or "匿名"), a contact asked for
// on submission, sent as one mail to the deployment's recipient.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace feedback_window {

// Control ids, for tests that drive the window.
enum : int {
  kSuggestionId = 2001,  // the suggestion, several lines
  kNameLabelId = 2002,   // "名字:"
  kNameId = 2003,        // the name, or "匿名"
  kAnonymousId = 2004,   // "匿名": sends without a name
  kSubmitId = 2005,      // "提交"
  kDiagnosticsId = 2006, // "附带诊断信息": the mail carries the diagnostics block
};

inline constexpr char kTitle[] = "反馈";
inline constexpr char kContactPrompt[] = "请留下您的联系方式哦，方便我们日后联系哦！";
inline constexpr char kContactPreset[] = "QQ号、邮箱、手机";
// The submit button's text while a mail is on its way (the button is disabled).
inline constexpr char kSendingText[] = "正在发送…";

// Opens the window modally over `owner` (may be null) and returns when the
// user closes it. The mail exchange runs on a thread of its own and the
// window answers meanwhile; the result box comes when the exchange ends. If
// the window was closed by then, the box comes all the same, without an
// owner.
void ShowModal(HWND owner);

// What "附带诊断信息" appends to the mail (the program's diagnostics block);
// set once at start. Called on the sending thread, never on the window's.
void SetDiagnostics(std::function<std::string()> diagnostics);

// The contact the user last confirmed in this run; empty at start.
const std::string& ContactText();

}  // namespace feedback_window
