// Conflicts between mounted packages, found at the files the game loads:
// two mounted packages conflict when they hold a file at the same path with
// different contents (package_overlap.h), or when both are recorded for the
// same champion. The overlap is worked out on the operation worker from the
// packages' central directories (contents_cache.h) and kept; the skin list
// reads what was last worked out and never opens an archive itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ini_text.h"
#include "base/mount_list_text.h"
#include "packages/package_contents.h"
#include "packages/package_overlap.h"
#include "packages/package_ui.h"

namespace content_conflicts {

// Two packages that fight over the game's files, as a question or the
// check names them.
using Pair = packages::ConflictPair;

// The mounted packages of `game` that are in its Skins folder, by their
// names there, in the order the folder lists them.
std::vector<std::string> MountedPackages(const std::string& game);

// The champion a package of `game` shows: the one recorded in the hero name
// file for the file there now (hero_record.h), or else the one its contents
// name (through the hero name table); empty when neither knows.
std::string HeroOf(const ini::Snapshot& heroes, const std::string& game, std::string_view package,
                   const package_contents::Contents* contents);

// The overlap among the mounted packages of `game`. Worked out again only
// when a package was mounted or paused or its file changed since the last
// call; otherwise the last answer.
std::vector<package_overlap::Pair> AmongMounted(const std::string& game);

// Every pair the packages `candidates` of the Skins folder would make with
// the packages mounted now (and with each other) if they were mounted: for
// the questions before resuming a package or applying a mount set.
// Candidates that are mounted already are taken as they are; pairs between
// two packages mounted now are not given (they are no news).
std::vector<Pair> IfMounted(const std::string& game, const std::vector<std::string>& candidates);

// Every pair among `packages` of the Skins folder, were they mounted
// together and nothing else: for the question before applying a mount set,
// which unmounts every other package.
std::vector<Pair> Among(const std::string& game, const std::vector<std::string>& packages);

// The same for packages not yet in the Skins folder (an import): each with
// its name as it will be, its contents and its champion's display name (as
// the import records it; a hero name file entry left from an earlier
// package of that name does not count).
struct NewPackage {
  std::string name;
  std::shared_ptr<const package_contents::Contents> contents;
  std::string hero;
};
std::vector<Pair> WithNew(const std::string& game, const std::vector<NewPackage>& candidates);

// A drop: the files dropped, each with the name it will have in the Skins
// folder and the champion folder the import took from its layout.
struct Dropped {
  std::string archivePath;
  std::string name;
  std::string heroFolder;
};
// What the drop would conflict with if it were imported: WithNew for the
// dropped packages (their directories read from the dropped files). The
// question's packages to pause are the mounted package of each pair, and of
// a pair of two dropped packages the later one. No pairs: nothing to ask.
packages::ConflictQuestion DropQuestion(const std::string& game, std::string droppedText,
                                        const std::vector<Dropped>& dropped);

// What the skin list marks: the pairs of the last Update.
class Marks {
 public:
  Marks() = default;
  explicit Marks(std::vector<std::pair<std::string, std::string>> pairs);
  // Whether `package` and another package it shares files with are both
  // mounted in `mounted`.
  bool InConflict(std::string_view package, const mount_list::MountedLines& mounted) const;
  bool operator==(const Marks& other) const { return pairs_ == other.pairs_; }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::unordered_map<std::string, std::vector<std::string>> partners_;  // both ways
};

// The marks of the last Update (none before the first).
std::shared_ptr<const Marks> Current();

// The operation worker's step after a refresh: works out the overlap among
// the mounted packages and keeps it as the current marks. True when the
// marks changed, so that the list is refreshed again to show them.
bool Update(const std::string& game);

}  // namespace content_conflicts
