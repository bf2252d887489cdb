// Pausing and resuming one package, and repairing the mount list.
#pragma once

#include <string_view>

#include "packages/package_ui.h"

namespace mount_switch {

inline constexpr std::string_view kMountedWord = "挂载";
inline constexpr std::string_view kUnmountedWord = "未挂载";

inline constexpr std::string_view kAlreadyPaused = "该皮肤已经暂停挂载！";
inline constexpr std::string_view kAlreadyMounted = "该皮肤已经正常挂载！";
inline constexpr std::string_view kPaused = "暂停成功！";
inline constexpr std::string_view kResumed = "恢复成功！";
inline constexpr std::string_view kFailed = "操作失败！";
inline constexpr std::string_view kRepaired = "修复完成！";
inline constexpr std::string_view kRepairFailed = "修复失败！";

// `fileName` and `stateWord` are the selected row's file-name and state cells
// (empty when no row is selected, which does nothing).
void Pause(packages::PackageUi& ui, std::string_view fileName, std::string_view stateWord);
void Resume(packages::PackageUi& ui, std::string_view fileName, std::string_view stateWord);

// Writes the default mount list over the file, without asking.
void Repair(packages::PackageUi& ui);

}  // namespace mount_switch
