// Mounts the game took away: when the game's own update or repair rewrites
// ClientZips.txt, every package this program had mounted is unmounted without
// a word. The program keeps the mount lines it last wrote (mount_list's
// record, Config\挂载记录.txt) and compares.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packages/package_ui.h"

namespace lost_mounts {

// Config\挂载记录.txt under the program folder.
std::string RecordFile();

// The packages the program's last write left mounted whose lines the list no
// longer holds while their archives are still in the Skins folder.
std::vector<std::string> Find(const std::string& game);

// "挂载列表已被游戏更新或修复覆盖，<n> 个皮肤已失效，是否重新挂载？"
std::string Question(size_t count);
inline constexpr std::string_view kRemountFailed = "重新挂载失败！无法写入游戏的挂载列表ClientZips.txt，请先关闭游戏。";

// Operations on the worker: puts the lines back in one write, after the
// game's lines (a box when the list cannot be written); or lets them go.
void Remount(packages::PackageUi& ui, const std::vector<std::string>& names);
void Forget(const std::vector<std::string>& names);

}  // namespace lost_mounts
