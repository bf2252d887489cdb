// "复制诊断信息" and the Feedback window's "附带诊断信息": the facts support
// needs about the player's setup, as one block of text the player can paste
// or send — never a password, a mail's text, or the player's user name.
#pragma once

#include <string>

namespace diagnostics_report {

// What the skin list showed at its last refresh (kept by the window; read
// from any thread).
struct Counts {
  int packages = 0;
  int mounted = 0;
  int inConflict = 0;
};
void SetCounts(const Counts& counts);

// The version and its bitness, the Windows version, the ANSI code page, the
// display's DPI, the game folder with the user's profile name masked, the
// counts above, and the diagnostics log's last 50 lines. Reads the log file:
// call it off the interface thread.
std::string Text();

inline constexpr char kHeader[] = "----- 木棉皮肤挂载器 诊断信息 -----";
inline constexpr char kCopied[] = "诊断信息已复制到剪贴板，可以粘贴到反馈或论坛帖子中。\r\n（其中的游戏路径已隐去您的用户名。）";

}  // namespace diagnostics_report
