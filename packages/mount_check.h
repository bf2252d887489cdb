// "检查挂载": what stands between each mounted package and the game, in a
// player's words, each with its fix where there is one. The findings come
// from a State read from the game folder (mount_check_scan.h); the fixes
// that change the mount list are in mount_check_fixes.h, pausing is
// mount_switch::Pause.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/package_contents.h"
#include "packages/package_overlap.h"

namespace mount_check {

enum class Kind {
  kMissingArchive,     // a mount line names an archive that is not in Game\Skins
  kDuplicateLine,      // one package mounted by several lines (any letter case)
  kUnreadable,         // the archive's directory cannot be read
  kDamaged,            // entries fail their CRC-32
  kUnsupportedData,    // entries compressed otherwise than stored or deflated, or behind a password
  kNoCharacterFolder,  // nothing under DATA\Characters: the game will not load it
  kSharedFiles,        // files at the same paths as another mounted package's, contents different
  kSameHero,           // another package of its champion is mounted
  kGameUpdated,        // a game update changed game files it covers (game_changes.h)
};

enum class Fix {
  kNone,
  kRemoveLine,  // "删除这一行": mount_check_fixes::RemoveMissingLine
  kMergeLines,  // "合并": mount_check_fixes::MergeDuplicateLines
  kPause,       // "暂停…": mount_switch::Pause of the package or of `other`
};

struct Finding {
  std::string package;  // the package, or the archive a line names
  Kind kind = Kind::kMissingArchive;
  std::string words;    // what the player reads
  std::string details;  // what a forum post needs: counts, entries, paths
  Fix fix = Fix::kNone;
  std::string other;    // the other package of a pair
  bool operator==(const Finding&) const = default;
};

// One mounted package in the Skins folder.
struct MountedPackage {
  std::string name;  // as the Skins folder lists it
  std::string hero;  // display name; empty when unknown
  std::shared_ptr<const package_contents::Contents> contents;  // null: not read
  // The first entry whose data failed its check (a data pass, or an import
  // the player let through); empty when none is known.
  std::string damagedEntry;
  // A game update changed game files it covers: the first of them (paths
  // below Game\DATA), and whether its champion's folder gained or lost files.
  bool updated = false;
  std::vector<std::string> updatedFiles;
  bool heroFolderChanged = false;
};

struct State {
  std::string mountList;            // as mount_list::Load gives it
  std::vector<std::string> skins;   // the packages of the Skins folder
  std::vector<MountedPackage> mounted;  // in the order of their first line
  // package_overlap::Find of the mounted packages when already worked out
  // (content_conflicts::AmongMounted keeps it); worked out here otherwise.
  std::optional<std::vector<package_overlap::Pair>> overlap;
};

// Every finding, package by package in the order of their first lines in
// the mount list. A pair is told at both of its packages. A pair that
// shares files is told as such even when its champions are the same.
std::vector<Finding> Check(const State& state);

// The label of a fix's button: "删除这一行", "合并", "暂停…"; empty for kNone.
std::string_view FixLabel(Fix fix);

// The whole report as text to copy (a feedback mail, a forum post): each
// package with its findings, their details and fixes.
std::string ReportText(const std::vector<Finding>& findings);
inline constexpr std::string_view kAllClear = "没有发现问题：挂载列表中的皮肤包都能被游戏加载。";

}  // namespace mount_check
