// 工具 → 找出问题皮肤: finding the package that breaks the game. Starting
// from the packages mounted now, the program mounts a part of them, the
// player plays a game and says whether the problem is still there, and the
// next part follows, until the package (or the packages that only break the
// game together) can be named.
//
// The search first assumes one package is at fault and halves: it tests
// one half of the packages that may be at fault; when the problem is still
// there it goes on in that half, when it is gone it goes on in the other
// half without testing it; the last package left is tested alone to confirm
// it. That names one package among n in at most ceil(log2 n) + 1 games.
// When an inference turns out wrong (the package left alone does not break
// the game: two packages break it together), it goes on with delta
// debugging (ddmin: parts and their complements, twice as many parts when
// none fails) from the last set of packages seen failing, which finds a
// smallest set that breaks the game however many packages it takes. No set
// of packages is ever asked about twice.
//
// The search outlives the program and Windows: its text lives in Config.
// It is the packages and the answers given so far, each with the packages
// it was given for, and the packages taken out meanwhile; reading it plays
// them again. The text, GBK, lines joined by CR LF:
//
//   #问题皮肤排查<TAB>1
//   皮肤包<TAB>a.zip
//   皮肤包<TAB>b.zip
//   还在<TAB>0 2
//   没了<TAB>1
//   移除<TAB>2
//
// a first line naming the form, the packages in the order the search took
// them, then in the order they happened: each answer (还在: the problem was
// still there, 没了: it was gone) with the packages mounted for it, by
// their places in the list (none: nothing of the search mounted), and each
// package taken out of the search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace culprit_search {

// How a search ended.
enum class Outcome {
  kSearching,
  // Culprits() names the package, or the packages that break the game
  // together.
  kFound,
  // The problem stayed with none of the search's packages mounted: they are
  // not what causes it.
  kNotInPackages,
  // The answers cannot all be right: a set of packages broke the game that
  // a larger set mounted without trouble (a problem that comes and goes).
  kContradictory,
  // Every package the culprit could still be among was deleted or paused
  // by hand meanwhile.
  kNothingLeft,
  // Once packages were deleted or paused by hand, the set that had shown
  // the problem no longer did: it went with them.
  kGoneWithRemoved,
};

// The question after each game, and its answers.
inline constexpr std::string_view kQuestion = "问题还在吗？";
inline constexpr std::string_view kStillThereWord = "还在";
inline constexpr std::string_view kGoneWord = "没了";
inline constexpr std::string_view kStopWord = "结束排查";

// The most packages one search takes.
inline constexpr size_t kMaxPackages = 4096;

class Search {
 public:
  // A search among `packages` (file names in Game\Skins, the problem
  // showing with all of them mounted). Nothing when there are fewer than
  // two, more than kMaxPackages, two that name one file (ASCII letters in
  // any case), or a name that cannot be a package's
  // (pending_jobs::IsPackageName).
  static std::optional<Search> Start(const std::vector<std::string>& packages);

  // The search of a text written by Serialize, played again. Nothing for a
  // text that is damaged in any way (an unknown line, a package twice, an
  // answer given for other packages than this search would have asked
  // about, anything after the end): a search read wrongly would mount the
  // wrong packages.
  static std::optional<Search> Parse(std::string_view text);
  std::string Serialize() const;

  // The packages to mount for the next game (and only these of the
  // search's), in the search's order; empty when nothing of the search is
  // to be mounted, and once the search has finished.
  const std::vector<std::string>& Current() const { return currentNames_; }
  // The player's answer after a game with Current() mounted. Ignored once
  // finished.
  void Answer(bool problemStillThere);
  // Takes a package out of the search: it was deleted or paused by hand
  // meanwhile. False when it is not in the search (any more) or the search
  // has finished.
  bool Remove(std::string_view package);

  bool Finished() const { return outcome_ != Outcome::kSearching; }
  // Whether the search has found that one package alone does not explain
  // the answers, and reduces with delta debugging.
  bool Reducing() const { return phase_ == Phase::kDdmin; }
  Outcome Result() const { return outcome_; }
  // The packages at fault (kFound), in the search's order; empty otherwise.
  std::vector<std::string> Culprits() const;
  // The packages still in the search, in its order: what is mounted again
  // when it ends.
  std::vector<std::string> Packages() const;

  // The game being played now, from 1: the answers given so far and one.
  size_t Round() const { return answers_ + 1; }
  size_t Answers() const { return answers_; }
  // The most games still to play, this one included; 0 once finished.
  // While the search assumes one package is at fault, the most that case
  // takes. Once it has found that more are, the most it takes when one
  // package or two together are at fault (every such package and pair the
  // answers still allow, played on); when the answers allow none, or the
  // set is large, delta debugging's worst case. So the number can grow
  // when the search finds its assumption wrong.
  size_t RoundsLeftAtMost() const;

 private:
  using Set = std::vector<uint32_t>;  // places in names_, ascending
  enum class Phase { kHalving, kDdmin, kDone };
  enum class Step { kGoOn, kAsk, kStop };

  Search() = default;
  // The answer to current_, without a line in the text or names.
  void Take(bool problemStillThere);
  void NameCurrent();
  void Advance();
  Step Halve();
  Step Reduce();
  Step Conclude(const Set& found);
  Step Ask(const Set& set);
  Step Finish(Outcome outcome);
  std::optional<bool> Known(const Set& set) const;
  void Record(const Set& set, bool problemStillThere);
  Set Live() const;
  // Whether every answer known agrees with `culprits` being the packages
  // at fault: the problem shows exactly when all of them are mounted.
  bool Agrees(const Set& culprits) const;
  size_t ReduceBound() const;
  static size_t PlayOn(Search state, std::vector<Set> culprits);

  std::shared_ptr<const std::vector<std::string>> names_;  // shared by the copies a bound plays on
  std::vector<bool> removed_;
  struct SetHash {
    size_t operator()(const Set& set) const;
  };
  // Every answer given, and the start: the problem shows with every
  // package mounted.
  std::unordered_map<Set, bool, SetHash> known_;
  bool sawGone_ = false;  // some answer was 没了

  Phase phase_ = Phase::kHalving;
  Set candidates_;   // halving: where the one package at fault must be
  Set lastFailing_;  // halving: the last set seen failing
  Set failing_;      // ddmin: the set it reduces, known to fail
  std::vector<Set> partition_;  // ddmin: failing_ in parts

  Outcome outcome_ = Outcome::kSearching;
  Set culprits_;
  Set current_;
  std::vector<std::string> currentNames_;
  size_t answers_ = 0;
  std::string events_;  // the text's lines after the packages
};

// The status line while a search runs: "排查中：第 k 轮，最多还需 m 轮".
std::string StatusText(const Search& search);
// What the player is told when a search has ended.
std::string ResultText(const Search& search);

}  // namespace culprit_search
