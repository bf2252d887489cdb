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

// The packages the program's last write for this game folder left mounted
// whose lines the list no longer holds while their archives are still in the
// Skins folder. The list and the record are read under the mount list's
// lock; a list that cannot be read loses nothing.
std::vector<std::string> Find(const std::string& game);

// The question, naming the packages; worded without blaming anyone: the
// player's own editor may have rewritten the list too.
std::string Question(const std::vector<std::string>& names);
inline constexpr std::string_view kRemountFailed = "重新挂载失败！无法写入游戏的挂载列表ClientZips.txt，请先关闭游戏。";

// Operations on the worker: puts the lines back in one write, after the
// game's lines (a box when the list cannot be written); or lets them go.
void Remount(packages::PackageUi& ui, const std::vector<std::string>& names);
void Forget(const std::vector<std::string>& names);

}  // namespace lost_mounts
