// 工具 "检查挂载": a window that lists, package by package, what stands
// between each mounted package and the game, in a player's words, each with
// its fix where there is one; the files' data can be checked too (with its
// progress and a cancel button), and the report copied as text.
#pragma once

#include <windows.h>

#include "packages/package_ui.h"

namespace mount_check_window {

inline constexpr char kTitle[] = "检查挂载";
inline constexpr int kFindingsId = 3301;  // the findings, one line each
inline constexpr int kDetailsId = 3302;   // the selected finding's details
inline constexpr int kProgressId = 3303;  // what the window is doing
inline constexpr int kFixId = 3304;       // the selected finding's fix ("删除这一行", "合并", "暂停…")
inline constexpr int kDataPassId = 3305;  // "检查文件数据", and "取消" while it runs
inline constexpr int kCopyId = 3306;      // "复制报告"

inline constexpr char kChecking[] = "正在检查…";
inline constexpr char kCopied[] = "检查报告已复制到剪贴板，可以粘贴到反馈或论坛帖子中。";

// Shows the window over `owner` until the player closes it. The checks only
// read, on a thread of the window's own; every fix is queued as the menu
// commands queue theirs (`ui`, the main window's, carries their boxes), and
// the check runs again once it has been carried out.
void ShowModal(HWND owner, packages::PackageUi& ui);

}  // namespace mount_check_window
