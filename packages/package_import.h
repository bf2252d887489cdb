// Files dropped on the main window: the one-or-several decision, the checks
// of a single package and its import.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/archive_extraction.h"
#include "packages/package_ui.h"

namespace package_import {

inline constexpr std::string_view kNotZip = "请放入后缀为“zip”的文件！";
inline constexpr std::string_view kIncompatible =
    "此挂载包格式软件不兼容,请更改软件兼容的格式,格式如下:\r\n\r\nDATA\\Characters\\英雄英文名\r\n\r\n或者:\r\n\r\n"
    "Game\\DATA\\Characters\\英雄英文名";
inline constexpr std::string_view kAlreadyThere = "挂载包存在，不能重复挂载！";
inline constexpr std::string_view kCopyFailed = "复制皮肤包失败！";
inline constexpr std::string_view kMountFailed =
    "挂载失败！无法写入游戏的挂载列表ClientZips.txt。\r\n请先关闭游戏，并确认它不是只读文件。皮肤包未导入。";

// The player's answers about a drop's conflicts: the mounted packages of the
// same champions to pause in the same operation (the others stay mounted).
struct ConflictAnswers {
  std::vector<std::string> pause;
};

// The drop handler's work for one Dropped-file text: several files go to the
// batch import, one file is checked, unpacked and imported. Runs every step
// on the calling thread (the operation worker). Without `answers`, a drop
// that would mount a second package of a champion asks about it
// (PackageUi::AskAboutConflicts) and imports nothing yet.
void HandleDrop(packages::PackageUi& ui, std::string_view droppedText, const ConflictAnswers* answers = nullptr);

// Checks, unpacks and imports one dropped file.
void ImportOne(packages::PackageUi& ui, const std::string& path, const ConflictAnswers* answers = nullptr);

// The status after an import made while the game runs: it mounts the
// packages at its next start.
std::string ImportedWhileTheGameRunsStatus(const std::vector<std::string>& names);

// The question of a conflict, one per mounted package.
std::string ConflictQuestionText(std::string_view mountedPackage);
// The same for one pair of a drop's question (packages::ConflictQuestion),
// the mounted package first: the question above for one champion, else
// the two heroes and how many files they share.
std::string ConflictQuestionText(const packages::ConflictPair& pair);

// The mounted packages (still in the Skins folder) whose recorded champion is
// `heroDisplayName`; none for an empty name.
std::vector<std::string> MountedPackagesOfHero(const std::string& game, std::string_view heroDisplayName);

// The packages of `candidates` that the answers pause (none without answers).
std::vector<std::string> PausedBy(const ConflictAnswers* answers, const std::vector<std::string>& candidates);

// A copy into the Skins folder is made under the package's name followed by
// this, and renamed when whole: a killed import never leaves a half-written
// archive under a name the game or the list would use.
inline constexpr std::string_view kCopySuffix = ".copying";

// Copies a checked package into the Skins folder as `target`, through
// `target` + kCopySuffix. An archive with bytes in front of it that its own
// offsets do not count (junk, a self-extractor whose offsets were not
// adjusted) is copied without them: minizip makes up for such bytes, 7-Zip
// refuses the archive, and the game gets a plain ZIP archive whatever its
// reader does. That copy is read back before it takes its name: its
// directory must lie where its end record says, and its entries must check
// out as those of the dropped file did (`checked`: kOk, or the first entry
// of a package whose only fault is a wrong CRC-32). `progress` hears the
// copy and the read-back as one step.
bool CopyIntoSkins(const std::string& path, const std::string& target, const archive_extraction::Failure& checked,
                   const std::function<void(uint64_t done, uint64_t total)>& progress = {});

// The file name without its folder as GetFileTitleA gives it (without the
// extension when the user's shell hides known ones); empty when it fails.
std::string FileTitle(std::string_view path);

// The file title with ".zip" appended when the title does not contain ".zip"
// (letter case significant).
std::string PackageName(std::string_view droppedPath);

// Whether a package unpacked into `unpacked` holds DATA\Characters or
// Game\DATA\Characters.
bool HoldsCharacterFolder(std::string_view unpacked);

// Appends the mount lines of `names` in one write of the mount list (each on
// a line of its own, none after the last), taking the lines of `pause` out in
// the same write, and reads the list back. True when every package of
// `names` counts as mounted afterwards and none of `pause` does.
bool MountPackages(const std::string& game, const std::vector<std::string>& names,
                   const std::vector<std::string>& pause = {});

// The first subfolder of `folder` in the order the file system lists them,
// passing over names that start with "."; empty when there is none.
std::string FirstSubfolder(std::string_view folder);

}  // namespace package_import
