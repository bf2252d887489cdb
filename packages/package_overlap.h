// Which packages fight over the same files: two packages conflict when they
// hold a file at the same path in the game's data whose size or CRC-32
// differ. The game loads one of the two, and which one is luck. Identical
// files are no conflict: either copy shows the same.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "packages/package_contents.h"

namespace package_overlap {

struct Package {
  std::string name;
  std::shared_ptr<const package_contents::Contents> contents;  // null: nothing known
};

struct Pair {
  std::string first, second;  // in the order the packages were given
  // How many paths both hold with different contents.
  size_t differingFiles = 0;
  // kDetailPaths of those paths at most (keys, package_contents.h), sorted.
  std::vector<std::string> paths;
};
inline constexpr size_t kDetailPaths = 20;

// Every pair of `packages` that holds at least one path of the game's data
// (package_contents::IsGameData) with a different size or CRC-32, in the
// order of the packages given. A path a package holds twice counts once,
// with its first entry.
std::vector<Pair> Find(const std::vector<Package>& packages);

// Which of `order` a "mount only the earlier of each conflict" leaves out:
// each package in turn is kept unless it conflicts (a pair of `conflicts`,
// either way round) with one already kept. A package whose only rival was
// itself left out is kept. Names in `conflicts` that are not in `order` play
// no part.
std::vector<std::string> LeftOut(const std::vector<std::string>& order,
                                 const std::vector<std::pair<std::string, std::string>>& conflicts);

}  // namespace package_overlap
