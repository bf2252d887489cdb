// Mount sets ("方案"): named sets of packages, saved from what is mounted and
// mounted again in one step. They live in Config\方案.ini (GBK, like the
// program's other INI files): one section per set, its packages joined by
// "|", which no file name holds (as a character: it may be the second byte
// of a GBK one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packages/package_import.h"
#include "packages/package_ui.h"

namespace mount_sets {

// Config\方案.ini under the program folder.
std::string File();

// The saved sets, in the order they were saved.
std::vector<std::string> Names();

// Why a name cannot be a set's: empty when it can. Names are trimmed first.
std::string NameProblem(std::string_view name);

// The packages of a saved set, in order.
std::vector<std::string> PackagesOf(std::string_view name);

// A stored value split into its packages, at "|" characters (never at the
// second byte of a double-byte character).
std::vector<std::string> SplitPackages(std::string_view joined);

// Whether two set names name the same section of the file: trimmed, ASCII
// letters in any case, every other character exactly.
bool SameName(std::string_view a, std::string_view b);

// Operations, run on the operation worker like every change of the list.
// Saves the packages mounted now as the set `name` (replacing a set of that
// name) and says so in the status panel.
void Save(packages::PackageUi& ui, std::string_view name);
// Removes a saved set.
void Remove(packages::PackageUi& ui, std::string_view name);
// Mounts exactly the packages of the set `name`, in one write of the list:
// the game's own lines stay, every mount line of this program's goes, the
// set's packages that are in the Skins folder are mounted. Names the ones
// that are missing in a box.
// A set whose packages fight with each other (the same champion, or the
// same game files with other bytes) asks first (PackageUi::
// AskAboutConflicts, kApplySet); with `answers` the packages the player
// chose to pause are left out of this mount.
void Apply(packages::PackageUi& ui, std::string_view name, const package_import::ConflictAnswers* answers = nullptr);

std::string SavedStatus(std::string_view name);
std::string AppliedStatus(std::string_view name);
std::string MissingMessage(std::string_view name, const std::vector<std::string>& missing);
inline constexpr std::string_view kFailed = "切换方案失败！无法写入游戏的挂载列表ClientZips.txt，请先关闭游戏。";
inline constexpr std::string_view kListUnreadable = "保存方案失败！无法读取游戏的挂载列表ClientZips.txt，请先关闭游戏。";
inline constexpr std::string_view kSaveFailed = "保存方案失败！无法写入Config文件夹中的方案.ini。";

}  // namespace mount_sets
