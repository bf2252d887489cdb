// Command ids of the main window. The menu bar, the list's context menu and
// the tray menu send the same ids, and the test driver posts them.
#pragma once

namespace cmd {

enum : int {
  kShowHide = 1001,  // 菜单 "显示/隐藏窗口"
  kExit = 1002,      // 菜单 "退出"
  kCulpritStillThere = 1003,  // 托盘菜单 "排查：问题还在吗？", while a search runs

  kRefresh = 1101,    // 编辑 "刷新列表皮肤", 右键菜单 "刷新列表"
  kDeleteAll = 1102,  // 编辑 "删除全部皮肤", 右键菜单 "全部删除"

  kSortNone = 1201,        // 查看 "不排序"
  kSortAscending = 1202,   // 查看 "正向排序"
  kSortDescending = 1203,  // 查看 "逆向排序"

  kResetGameFolder = 1301,  // 工具 "重置游戏路径"
  kRepairMountList = 1302,  // 工具 "修复挂载无效"
  kUndoRepair = 1303,       // 工具 "撤销修复"
  kRestoreHeroData = 1304,  // 工具 "恢复英雄数据…"
  kCheckMounts = 1305,      // 工具 "检查挂载"
  kFindCulprit = 1306,      // 工具 "找出问题皮肤…"

  kFeedback = 1401,  // 帮助 "反馈"
  kAbout = 1402,     // 帮助 "关于"
  kCopyDiagnostics = 1403,  // 帮助 "复制诊断信息"

  kSaveSet = 1601,    // 方案 "保存当前方案…"
  kDeleteSet = 1602,  // 方案 "删除方案…"
  // 方案: one item per saved set, from here on.
  kFirstSet = 1700,
  kLastSet = 1899,

  kPause = 1501,       // 右键菜单 "暂停挂载"
  kResume = 1502,      // 右键菜单 "恢复挂载"
  kDelete = 1503,      // 右键菜单 "删除皮肤"
  kMoveToData = 1504,  // 右键菜单 "移至DATA"
  kCancelPending = 1505,  // 右键菜单 "取消待办"
  kPreview = 1506,        // 右键菜单 "预览…" (and a double-click on a row)

  // 菜单 "切换皮肤": one item per package of a hero's submenu, from here on,
  // then one "全部暂停" per hero.
  kFirstSwitch = 2000,
  kLastSwitch = 3999,
};

}  // namespace cmd
