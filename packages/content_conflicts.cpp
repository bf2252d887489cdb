/*
 * Works out which packages would fight over the same game files or the same champion. Package
 * names are first turned into name and contents pairs through the contents cache; packages from a
 * drop bring contents of their own. One shared routine then merges file overlap and champion
 * matches into a single list of pairs, of which only those involving a candidate are kept.
 * Separately, the overlap among mounted packages is remembered with its input and published as an
 * immutable set of marks, which readers fetch without opening an archive.
 */
#include "packages/content_conflicts.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/settings.h"
#include "packages/central_directory.h"
#include "packages/contents_cache.h"
#include "packages/hero_names.h"
#include "packages/hero_record.h"

namespace content_conflicts {
namespace {

std::mutex g_lock;  // guards the marks and the last overlap
// Starts as an empty object, not null, so Current can hand it out and Update can dereference it
// before any overlap has been worked out.
std::shared_ptr<const Marks> g_marks = std::make_shared<const Marks>();
// The last overlap worked out, and what it was worked out from.
std::vector<package_overlap::Package> g_lastInput;
std::vector<package_overlap::Pair> g_lastOverlap;

// Contents are compared by pointer, not by value. That is enough because the cache returns the
// same object until the file changes, and g_lastInput keeps the old objects alive, so a new one
// cannot turn up at an old address. Order counts too: the same packages listed differently are new
// input.
bool SameInput(const std::vector<package_overlap::Package>& a, const std::vector<package_overlap::Package>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].contents != b[i].contents) return false;
  }
  return true;
}

std::vector<package_overlap::Package> WithContents(const std::string& game, const std::vector<std::string>& names) {
  std::vector<package_overlap::Package> packages;
  packages.reserve(names.size());
  for (const std::string& name : names) {
    packages.push_back({name, contents_cache::Shared().Get(game_paths::SkinPath(game, name))});
  }
  return packages;
}

// The champion of each package of `all` that `known` does not give.
std::vector<std::string> HeroesOf(const std::string& game, const std::vector<package_overlap::Package>& all,
                                  std::vector<std::string> known = {}) {
  const ini::Snapshot heroes = settings::ReadSnapshot(settings::HeroNameFile());
  for (size_t i = known.size(); i < all.size(); ++i) {
    known.push_back(HeroOf(heroes, game, all[i].name, all[i].contents.get()));
  }
  return known;
}

// The pairs that the candidates (from `firstCandidate` on in `all`, the
// mounted packages before them) make.
std::vector<Pair> PairsOfCandidates(const std::vector<package_overlap::Package>& all, size_t firstCandidate,
                                    const std::vector<std::string>& heroOf) {
  // Yields the position of the first package with that name, or all.size() when there is none.
  auto indexOf = [&](const std::string& name) {
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].name == name) return i;
    }
    return all.size();
  };

  // Keyed by the two indices, in the order of `all`.
  std::map<std::pair<size_t, size_t>, Pair> found;
  // Finds or creates the entry for two positions and fills in names and champions. Called again
  // for the same positions it rewrites the same values and leaves differingFiles and paths alone.
  // Two unknown champions, both empty, never count as the same.
  auto pairOf = [&](size_t a, size_t b) -> Pair& {
    Pair& pair = found[{a, b}];
    pair.first = all[a].name;
    pair.second = all[b].name;
    pair.firstHero = heroOf[a];
    pair.secondHero = heroOf[b];
    pair.sameHero = !heroOf[a].empty() && heroOf[a] == heroOf[b];
    return pair;
  };
  for (package_overlap::Pair& shared : package_overlap::Find(all)) {
    size_t a = indexOf(shared.first), b = indexOf(shared.second);
    // The test looks at the later position only: when even that lies before firstCandidate, both
    // packages are mounted ones. With firstCandidate 0, as Among passes, nothing is skipped.
    if (b < firstCandidate) continue;  // two mounted packages: no news
    Pair& pair = pairOf(a, b);
    pair.differingFiles = shared.differingFiles;
    pair.paths = std::move(shared.paths);
  }
  // Adds pairs that share a champion but perhaps no file. The outer loop starts at the first
  // candidate and the inner one covers everything before it, so each pair is met once and two
  // mounted packages are never paired.
  for (size_t b = firstCandidate; b < all.size(); ++b) {
    for (size_t a = 0; a < b; ++a) {
      if (!heroOf[b].empty() && heroOf[a] == heroOf[b]) pairOf(a, b);
    }
  }
  std::vector<Pair> pairs;
  pairs.reserve(found.size());
  for (auto& [at, pair] : found) pairs.push_back(std::move(pair));
  return pairs;
}

}  // namespace

std::vector<std::string> MountedPackages(const std::string& game) {
  std::vector<std::string> mounted;
  if (game.empty()) return mounted;
  const mount_list::MountedLines lines(mount_list::Load(game));
  for (std::string& name : game_paths::ListedPackages(game)) {
    if (lines.Contains(name)) mounted.push_back(std::move(name));
  }
  return mounted;
}

std::string HeroOf(const ini::Snapshot& heroes, const std::string& game, std::string_view package,
                   const package_contents::Contents* contents) {
  // A record of another file of that name (deleted, then replaced by hand)
  // says nothing of this one.
  std::string recorded = hero_record::Read(heroes, game, package).value_or(std::string());
  // A recorded champion wins over what the archive suggests. Without a record and without contents
  // the result is empty.
  if (!recorded.empty() || !contents) return recorded;
  return hero_names::DisplayName(contents->heroFolder);
}

std::vector<package_overlap::Pair> AmongMounted(const std::string& game) {
  // Gathered before g_lock is taken, so reading central directories does not hold up a reader
  // waiting in Current.
  std::vector<package_overlap::Package> input = WithContents(game, MountedPackages(game));
  std::lock_guard<std::mutex> hold(g_lock);
  if (!SameInput(input, g_lastInput)) {
    g_lastOverlap = package_overlap::Find(input);
    g_lastInput = std::move(input);
  }
  return g_lastOverlap;
}

// Candidates that are mounted already are taken out of the front part and added behind it, so
// their pairs are reported. With A, B, C mounted and candidates B, D, D the names become A, C, B,
// D and firstCandidate is 2: A-C is left out, while A-B can be given.
std::vector<Pair> IfMounted(const std::string& game, const std::vector<std::string>& candidates) {
  std::vector<std::string> names;
  for (std::string& name : MountedPackages(game)) {
    if (std::find(candidates.begin(), candidates.end(), name) == candidates.end()) names.push_back(std::move(name));
  }
  const size_t firstCandidate = names.size();
  for (const std::string& name : candidates) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::vector<package_overlap::Package> all = WithContents(game, names);
  return PairsOfCandidates(all, firstCandidate, HeroesOf(game, all));
}

std::vector<Pair> Among(const std::string& game, const std::vector<std::string>& packages) {
  std::vector<std::string> names;
  for (const std::string& name : packages) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::vector<package_overlap::Package> all = WithContents(game, names);
  return PairsOfCandidates(all, 0, HeroesOf(game, all));
}

std::vector<Pair> WithNew(const std::string& game, const std::vector<NewPackage>& candidates) {
  std::vector<package_overlap::Package> all = WithContents(game, MountedPackages(game));
  std::vector<std::string> heroOf = HeroesOf(game, all);
  const size_t firstCandidate = all.size();
  // heroOf must grow in step with `all`, since PairsOfCandidates reads both by the same position.
  for (const NewPackage& candidate : candidates) {
    all.push_back({candidate.name, candidate.contents});
    heroOf.push_back(candidate.hero);
  }
  return PairsOfCandidates(all, firstCandidate, heroOf);
}

packages::ConflictQuestion DropQuestion(const std::string& game, std::string droppedText,
                                        const std::vector<Dropped>& dropped) {
  std::vector<NewPackage> candidates;
  for (const Dropped& d : dropped) {
    // Read straight from the dropped archive, not through the cache, which WithContents asks only
    // for paths in the Skins folder.
    candidates.push_back({d.name, std::make_shared<const package_contents::Contents>(central_directory::Read(d.archivePath)),
                          hero_names::DisplayName(d.heroFolder)});
  }
  packages::ConflictQuestion question;
  question.droppedText = std::move(droppedText);
  question.pairs = WithNew(game, candidates);
  auto isDropped = [&](const std::string& name) {
    for (const Dropped& d : dropped) {
      if (d.name == name) return true;
    }
    return false;
  };
  // A mounted package gives way to the new one. Of the new ones, each is
  // mounted in the order dropped unless it conflicts with one already
  // mounted: of a chain a-b-c, a and c are mounted, b is not.
  std::vector<std::string>& pause = question.mountedSameHero;
  std::vector<std::pair<std::string, std::string>> amongDropped;
  for (const Pair& pair : question.pairs) {
    if (isDropped(pair.first) && isDropped(pair.second)) {
      amongDropped.emplace_back(pair.first, pair.second);
    } else if (std::find(pause.begin(), pause.end(), pair.first) == pause.end()) {
      pause.push_back(pair.first);
    }
  }
  std::vector<std::string> order;
  for (const Dropped& d : dropped) order.push_back(d.name);
  for (std::string& left : package_overlap::LeftOut(order, amongDropped)) pause.push_back(std::move(left));
  return question;
}

// The loop runs over the member, as the parameter has been moved from by then. Each pair is
// entered under both names, so a lookup works from either side.
Marks::Marks(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {
  for (const auto& [a, b] : pairs_) {
    partners_[a].push_back(b);
    partners_[b].push_back(a);
  }
}

// Tests against the mount list passed in, not the one the pairs came from, so a mark goes away as
// soon as either package is paused, even before the next Update.
bool Marks::InConflict(std::string_view package, const mount_list::MountedLines& mounted) const {
  auto found = partners_.find(std::string(package));
  if (found == partners_.end() || !mounted.Contains(package)) return false;
  for (const std::string& other : found->second) {
    if (mounted.Contains(other)) return true;
  }
  return false;
}

// The returned pointer keeps its marks alive and unchanged even if Update replaces them meanwhile.
std::shared_ptr<const Marks> Current() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_marks;
}

bool Update(const std::string& game) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Must run before the lock below: AmongMounted takes g_lock itself, and locking a std::mutex
  // twice on one thread is undefined behaviour.
  for (const package_overlap::Pair& pair : AmongMounted(game)) pairs.emplace_back(pair.first, pair.second);
  auto marks = std::make_shared<const Marks>(std::move(pairs));
  std::lock_guard<std::mutex> hold(g_lock);
  if (*marks == *g_marks) return false;
  g_marks = std::move(marks);
  return true;
}

}  // namespace content_conflicts
