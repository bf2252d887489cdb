// Several files dropped at once: all are imported, or none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packages/package_import.h"
#include "packages/package_ui.h"

namespace batch_import {

inline constexpr std::string_view kNotAllZip = "全部挂载包后缀必须为zip";
inline constexpr std::string_view kNotAllValid = "全部挂载包必须格式正确";
inline constexpr std::string_view kSomeThere = "全部挂载包必须未存在挂载";

// The one question about a batch's conflicts: every pair with its heroes
// and the number of files they share.
std::string ConflictQuestionText(const std::vector<packages::ConflictPair>& pairs);

// Checks every item's name, then every package's layout, then that none is
// in the Skins folder yet; only then copies and mounts them all.
// A package of a champion that has one mounted asks first, as a single
// import does (package_import::HandleDrop).
void Run(packages::PackageUi& ui, std::string_view droppedText, const package_import::ConflictAnswers* answers = nullptr);

}  // namespace batch_import
