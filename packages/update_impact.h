// Which packages a game update touched: those that hold a file the update
// changed, removed or added (the package's copy now stands in for a file of
// another game version), and those whose champion's folder below
// DATA\Characters gained or lost files (a package made for the old folder
// may miss what the new one needs). The player is asked once whether to
// pause them. Packages the update left alone are not mentioned.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "packages/game_files_record.h"
#include "packages/package_contents.h"

namespace update_impact {

struct Package {
  std::string name;        // file name in Game\Skins
  std::string hero;        // the champion's display name; empty when unknown
  std::string heroFolder;  // its folder below DATA\Characters, any ASCII case; empty: the contents' own
  std::shared_ptr<const package_contents::Contents> contents;  // null: nothing known
};

struct Affected {
  std::string name, hero;
  // The game files the update touched that the package holds, as the
  // record spells them (below Game\DATA), in record order.
  std::vector<std::string> files;
  // Its champion's folder gained or lost files.
  bool heroFolderChanged = false;
  bool operator==(const Affected&) const = default;
};

// The packages of `packages` that `diff` (game_files::Diff of two records
// of the game's data) touches, in the order given. A package's entries
// meet the record's paths as the conflict check compares packages
// (package_contents::GamePathKey): the record path "Characters\Ahri\x.dds"
// is the key "data\characters\ahri\x.dds".
std::vector<Affected> Find(const game_files::Difference& diff, const std::vector<Package>& packages);

// The key of a record path (a path below Game\DATA).
std::string KeyOf(std::string_view recordPath);

// The question asked once after an update: the packages by name, each with
// its champion, the first kQuestionNames of them when there are more.
std::string Question(const std::vector<Affected>& affected);

// One question when the same update also took mounts away (`lost`, as
// lost_mounts names them): what the list lost, what the update touched, and
// one choice: 是 mounts the lost packages again, but for those the update
// touched, and pauses those; 否 leaves both as they are.
std::string CombinedQuestion(const std::vector<std::string>& lost, const std::vector<Affected>& affected);
inline constexpr size_t kQuestionNames = 10;

}  // namespace update_impact
