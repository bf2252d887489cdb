// Files dropped on the main window: the one-or-several decision, the checks
// of a single package and its import.
#pragma once

#include <string>
#include <string_view>

#include "packages/package_ui.h"

namespace package_import {

inline constexpr std::string_view kNotZip = "请放入后缀为“zip”的文件！";
inline constexpr std::string_view kIncompatible =
    "此挂载包格式软件不兼容,请更改软件兼容的格式,格式如下:\r\n\r\nDATA\\Characters\\英雄英文名\r\n\r\n或者:\r\n\r\n"
    "Game\\DATA\\Characters\\英雄英文名";
inline constexpr std::string_view kAlreadyThere = "挂载包存在，不能重复挂载！";
inline constexpr std::string_view kCopyFailed = "复制皮肤包失败！";

// The drop handler's work for one Dropped-file text: several files go to the
// batch import, one file is checked, unpacked and imported. Runs every step
// on the calling thread (the operation worker).
void HandleDrop(packages::PackageUi& ui, std::string_view droppedText);

// Checks, unpacks and imports one dropped file.
void ImportOne(packages::PackageUi& ui, const std::string& path);

// A copy into the Skins folder is made under the package's name followed by
// this, and renamed when whole: a killed import never leaves a half-written
// archive under a name the game or the list would use.
inline constexpr std::string_view kCopySuffix = ".copying";

// The file name without its folder as GetFileTitleA gives it (without the
// extension when the user's shell hides known ones); empty when it fails.
std::string FileTitle(std::string_view path);

// The file title with ".zip" appended when the title does not contain ".zip"
// (letter case significant).
std::string PackageName(std::string_view droppedPath);

// The first subfolder of `folder` in the order the file system lists them,
// passing over names that start with "."; empty when there is none.
std::string FirstSubfolder(std::string_view folder);

}  // namespace package_import
