// Removing one package or every package: its archive, its mount line and its
// champion's data folder (moved into the champion's backup), then the stock
// character tree restored.
//
// No mount line is ever left naming an archive that is gone, and no archive
// is deleted while its line stays: the archive is held open for deleting
// before anything changes, so a package the running game holds open is
// found at once and left whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packages/package_ui.h"
#include "packages/pending_jobs.h"

namespace skin_removal {

// Asked on the interface thread when the player chooses "删除皮肤"; only a Yes
// queues the removal.
inline constexpr std::string_view kQuestion = "是否删除此皮肤？";
inline constexpr std::string_view kFailed = "删除失败！";

// The box for a package whose archive cannot be deleted.
std::string InUseMessage(std::string_view fileName);
// The closing box of "全部删除" when some packages stay.
std::string NotAllRemovedMessage(const std::vector<std::string>& left);

// Asked when the Recycle Bin cannot take a package (a drive without one, a
// bin turned off, a file too large for it): one package, or several at once.
std::string NoBinQuestion(std::string_view fileName);
std::string NoBinQuestion(const std::vector<std::string>& fileNames);

enum class Result {
  kRemoved,
  kHeld,         // the archive is held open by another program (the running game)
  kInUse,        // the archive is read-only, or the shell could not delete it
  kBackupFailed, // the champion's data folder could not be moved aside
  kListFailed,   // the mount list could not be read or written, or still names it
  kNoBin,        // the Recycle Bin cannot take the archive; everything stays
};

enum class Deletion {
  kToRecycleBin,  // the archive goes to the Recycle Bin, or stays (kNoBin)
  kForGood,       // the player agreed to delete it for good
};

// The step both commands share, without boxes: unmounts the package, moves
// its champion's data folder into the backup and deletes its archive, all
// or nothing; refreshes the list after a removal. Whether the archive is
// gone is judged by looking, never by a return code: no line is left naming
// a missing archive, and no line is taken out for an archive that stays.
Result RemovePackage(packages::PackageUi& ui, std::string_view fileName,
                     Deletion deletion = Deletion::kToRecycleBin);

// "删除皮肤" for the package `fileName` (empty does nothing): removes it,
// tells the player why when it cannot, and restores the character tree.
// An archive the running game holds (PackageUi::GameRunning) is left to the
// caller without a box: kBlockedByGame.
pending_jobs::Outcome RemoveOne(packages::PackageUi& ui, std::string_view fileName);

// "全部删除": takes the Skins folder's packages once (or `packages`, for the
// jobs kept for after the game) and tries each once, going on past one that
// cannot be removed and stopping at the first failed write of the mount
// list; then restores the character tree, refreshes, and names in one box
// what was not removed. Packages the running game holds are not named:
// their outcome is kBlockedByGame, for the caller to keep. One outcome per
// package, in order.
std::vector<pending_jobs::Outcome> RemoveAll(packages::PackageUi& ui);
std::vector<pending_jobs::Outcome> RemoveAll(packages::PackageUi& ui, const std::vector<std::string>& packages);

}  // namespace skin_removal
