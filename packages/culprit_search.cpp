#include "packages/culprit_search.h"

#include <algorithm>

#include "base/text.h"
#include "packages/pending_job_text.h"

namespace culprit_search {
namespace {

constexpr std::string_view kHeader = "#问题皮肤排查\t1";
constexpr std::string_view kPackageWord = "皮肤包";
constexpr std::string_view kRemoveWord = "移除";
constexpr char kSeparator = '\t';
constexpr std::string_view kLineBreak = "\r\n";
// Up to this many packages in the set delta debugging reduces, the bound
// of the games left is worked out by playing the search on for every
// package and pair of packages the answers so far still allow; beyond,
// and when no such package or pair is left, it is delta debugging's worst
// case.
constexpr size_t kPlayedOnAtMost = 128;

// The name with its single-byte ASCII letters folded, as the file system
// compares names.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (size_t at = 0; at < out.size();) {
    size_t n = text::CharLength(out, at);
    if (n == 1) out[at] = text::FoldAscii(out[at]);
    at += n;
  }
  return out;
}

size_t CeilLog2(size_t n) {
  size_t bits = 0;
  while ((size_t{1} << bits) < n) ++bits;
  return bits;
}

// `set` cut into `n` runs in order, the first set.size() % n of them one
// longer than the rest: halving and delta debugging cut alike, so that an
// answer of the one is an answer of the other.
std::vector<std::vector<uint32_t>> Split(const std::vector<uint32_t>& set, size_t n) {
  std::vector<std::vector<uint32_t>> parts(n);
  size_t small = set.size() / n, longer = set.size() % n, at = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t size = small + (i < longer ? 1 : 0);
    parts[i].assign(set.begin() + static_cast<std::ptrdiff_t>(at), set.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  return parts;
}

std::vector<uint32_t> Without(const std::vector<uint32_t>& set, const std::vector<uint32_t>& part) {
  std::vector<uint32_t> rest;
  rest.reserve(set.size() - std::min(set.size(), part.size()));
  std::set_difference(set.begin(), set.end(), part.begin(), part.end(), std::back_inserter(rest));
  return rest;
}

bool ParseIndex(std::string_view digits, uint32_t& value) {
  if (digits.empty() || digits.size() > 5) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

// The places of an answer line: ascending, separated by single spaces.
bool ParsePlaces(std::string_view text, std::vector<uint32_t>& places) {
  places.clear();
  if (text.empty()) return true;
  for (;;) {
    size_t space = text.find(' ');
    uint32_t place = 0;
    if (!ParseIndex(text.substr(0, space), place)) return false;
    if (!places.empty() && place <= places.back()) return false;
    places.push_back(place);
    if (space == std::string_view::npos) return true;
    text.remove_prefix(space + 1);
  }
}

// Every part ever tested from here is a node of the halving of a part of
// now (at most 2s of them), and for each set being reduced every
// complement is that of such a node inside it (at most twice its size);
// the sets reduced shrink by one at least: 2s + 2(s + (s - 1) + ... + 1).
size_t DdminWorstCase(size_t size) { return size * size + 3 * size; }

}  // namespace

std::optional<Search> Search::Start(const std::vector<std::string>& packages) {
  if (packages.size() < 2 || packages.size() > kMaxPackages) return std::nullopt;
  std::vector<std::string> folded;
  folded.reserve(packages.size());
  for (const std::string& name : packages) {
    if (!pending_jobs::IsPackageName(name)) return std::nullopt;
    folded.push_back(Folded(name));
  }
  std::sort(folded.begin(), folded.end());
  if (std::adjacent_find(folded.begin(), folded.end()) != folded.end()) return std::nullopt;

  Search search;
  search.names_ = std::make_shared<const std::vector<std::string>>(packages);
  search.removed_.assign(packages.size(), false);
  Set all(packages.size());
  for (uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  search.known_[all] = true;
  search.candidates_ = all;
  search.lastFailing_ = all;
  search.Advance();
  search.NameCurrent();
  return search;
}

void Search::Answer(bool problemStillThere) {
  if (Finished()) return;
  events_ += problemStillThere ? kStillThereWord : kGoneWord;
  events_ += kSeparator;
  for (size_t i = 0; i < current_.size(); ++i) {
    if (i > 0) events_ += ' ';
    events_ += std::to_string(current_[i]);
  }
  events_ += kLineBreak;
  Take(problemStillThere);
  NameCurrent();
}

void Search::Take(bool problemStillThere) {
  ++answers_;
  Record(current_, problemStillThere);
  Advance();
}

void Search::NameCurrent() {
  currentNames_.clear();
  for (uint32_t place : current_) currentNames_.push_back((*names_)[place]);
}

bool Search::Remove(std::string_view package) {
  if (Finished()) return false;
  const std::string folded = Folded(package);
  uint32_t place = 0;
  const std::vector<std::string>& names = *names_;
  while (place < names.size() && (removed_[place] || Folded(names[place]) != folded)) ++place;
  if (place == names.size()) return false;
  removed_[place] = true;
  events_ += kRemoveWord;
  events_ += kSeparator;
  events_ += std::to_string(place);
  events_ += kLineBreak;
  // It is in none of the sets to come; the sets that held it now stand for
  // what is left of them, whose answers are not known.
  auto drop = [place](Set& set) { set.erase(std::remove(set.begin(), set.end(), place), set.end()); };
  for (Set* set : {&candidates_, &lastFailing_, &failing_}) drop(*set);
  for (Set& part : partition_) drop(part);
  partition_.erase(std::remove_if(partition_.begin(), partition_.end(), [](const Set& part) { return part.empty(); }),
                   partition_.end());
  if (partition_.size() == 1) partition_ = Split(failing_, 2);
  Advance();
  NameCurrent();
  return true;
}

std::vector<std::string> Search::Culprits() const {
  std::vector<std::string> names;
  for (uint32_t place : culprits_) names.push_back((*names_)[place]);
  return names;
}

std::vector<std::string> Search::Packages() const {
  std::vector<std::string> names;
  for (uint32_t place : Live()) names.push_back((*names_)[place]);
  return names;
}

Search::Set Search::Live() const {
  Set live;
  for (uint32_t i = 0; i < removed_.size(); ++i) {
    if (!removed_[i]) live.push_back(i);
  }
  return live;
}

size_t Search::SetHash::operator()(const Set& set) const {
  uint64_t h = 14695981039346656037ull;  // FNV-1a over the places
  for (uint32_t place : set) {
    h ^= place;
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h ^ (h >> 32));
}

std::optional<bool> Search::Known(const Set& set) const {
  auto found = known_.find(set);
  if (found == known_.end()) return std::nullopt;
  return found->second;
}

void Search::Record(const Set& set, bool problemStillThere) {
  known_[set] = problemStillThere;
  sawGone_ = sawGone_ || !problemStillThere;
}

void Search::Advance() {
  current_.clear();
  for (;;) {
    Step step = phase_ == Phase::kHalving ? Halve() : phase_ == Phase::kDdmin ? Reduce() : Step::kStop;
    if (step != Step::kGoOn) break;
  }
}

Search::Step Search::Ask(const Set& set) {
  current_ = set;
  return Step::kAsk;
}

Search::Step Search::Finish(Outcome outcome) {
  phase_ = Phase::kDone;
  outcome_ = outcome;
  current_.clear();
  return Step::kStop;
}

// One package assumed at fault. Only answers that are known move on, so a
// step can be taken again after any answer (or after a package was taken
// out) and goes as far as what is known allows.
Search::Step Search::Halve() {
  if (candidates_.empty()) return Finish(Outcome::kNothingLeft);
  if (candidates_.size() == 1) {
    std::optional<bool> alone = Known(candidates_);
    if (!alone) return Ask(candidates_);
    if (*alone) {
      lastFailing_ = candidates_;
      return Conclude(candidates_);
    }
    // The one package left does not break the game by itself: more than
    // one package is at fault, and every inference since the last set seen
    // failing is in doubt.
    phase_ = Phase::kDdmin;
    failing_ = lastFailing_;
    partition_ = Split(failing_, 2);
    return Step::kGoOn;
  }
  std::vector<Set> halves = Split(candidates_, 2);
  std::optional<bool> first = Known(halves[0]), second = Known(halves[1]);
  if (first == true || second == false) {
    candidates_ = halves[0];
  } else if (second == true || first == false) {
    candidates_ = halves[1];
  } else {
    return Ask(halves[0]);
  }
  if (Known(candidates_) == true) lastFailing_ = candidates_;
  return Step::kGoOn;
}

// Delta debugging (Zeller): from a set known to fail and a partition of
// it, a part that fails alone is taken, cut in two; else the complement of
// a part that fails, with the other parts; else every part is cut in two;
// with parts of one package each and none of them failing, the set is
// 1-minimal. Parts are cut in two as halving cuts, so a part is a set the
// halving may have asked about already; and after a complement the parts
// left are parts asked about already. Answers already known are taken
// before anything is asked.
Search::Step Search::Reduce() {
  if (failing_.empty()) return Finish(Outcome::kNothingLeft);
  std::optional<bool> whole = Known(failing_);
  // Only a package taken out makes the set one whose answer is not known.
  if (!whole) return Ask(failing_);
  if (!*whole) return Finish(Outcome::kGoneWithRemoved);
  if (failing_.size() == 1) return Conclude(failing_);

  std::vector<std::optional<bool>> known(partition_.size());
  for (size_t i = 0; i < partition_.size(); ++i) {
    known[i] = Known(partition_[i]);
    if (known[i] == true) {
      failing_ = partition_[i];
      partition_ = Split(failing_, 2);
      return Step::kGoOn;
    }
  }
  for (size_t i = 0; i < partition_.size(); ++i) {
    if (!known[i]) return Ask(partition_[i]);
  }
  // With two parts the complements are the parts.
  if (partition_.size() > 2) {
    std::vector<Set> complements;
    for (size_t i = 0; i < partition_.size(); ++i) {
      complements.push_back(Without(failing_, partition_[i]));
      known[i] = Known(complements[i]);
      if (known[i] == true) {
        failing_ = std::move(complements[i]);
        partition_.erase(partition_.begin() + static_cast<std::ptrdiff_t>(i));
        return Step::kGoOn;
      }
    }
    for (size_t i = 0; i < complements.size(); ++i) {
      if (!known[i]) return Ask(complements[i]);
    }
  }
  std::vector<Set> finer;
  for (const Set& part : partition_) {
    if (part.size() == 1) {
      finer.push_back(part);
    } else {
      for (Set& half : Split(part, 2)) finer.push_back(std::move(half));
    }
  }
  if (finer.size() == partition_.size()) return Conclude(failing_);
  partition_ = std::move(finer);
  return Step::kGoOn;
}

// `found` is known to fail. Before it is named: when no answer has been
// 没了 yet, the game is tried with none of the packages (every answer 还在
// says as much about the game as about them); and no larger set may have
// gone without the problem.
Search::Step Search::Conclude(const Set& found) {
  if (!sawGone_) {
    std::optional<bool> none = Known(Set());
    if (!none) return Ask(Set());
    if (*none) return Finish(Outcome::kNotInPackages);
  }
  for (const auto& [set, stillThere] : known_) {
    if (!stillThere && std::includes(set.begin(), set.end(), found.begin(), found.end())) {
      return Finish(Outcome::kContradictory);
    }
  }
  culprits_ = found;
  return Finish(Outcome::kFound);
}

bool Search::Agrees(const Set& culprits) const {
  for (const auto& [set, stillThere] : known_) {
    if (stillThere != std::includes(set.begin(), set.end(), culprits.begin(), culprits.end())) return false;
  }
  return true;
}

size_t Search::ReduceBound() const {
  const size_t s = failing_.size();
  // The set itself when a package taken out left it untested, and none of
  // the packages when no answer has been 没了 yet.
  const size_t worstCase = (Known(failing_) ? 0 : 1) + DdminWorstCase(s) + (sawGone_ ? 0 : 1);
  if (s > kPlayedOnAtMost) return worstCase;
  std::vector<Set> agreeing;
  for (size_t i = 0; i < s; ++i) {
    for (size_t j = i; j < s; ++j) {
      Set culprits{failing_[i]};
      if (j != i) culprits.push_back(failing_[j]);
      if (Agrees(culprits)) agreeing.push_back(std::move(culprits));
    }
  }
  if (agreeing.empty()) return worstCase;
  Search played = *this;
  played.events_.clear();
  played.currentNames_.clear();
  return PlayOn(std::move(played), std::move(agreeing));
}

// The answers still to come from `state` for the worst of `culprits`, each
// agreeing with what is known: the search played on, and copied only where
// the candidates call for different answers, so that what they have in
// common is played once.
size_t Search::PlayOn(Search state, std::vector<Set> culprits) {
  size_t played = 0, worst = 0;
  std::vector<Set> stillThere, gone;
  while (!state.Finished()) {
    stillThere.clear();
    gone.clear();
    for (Set& c : culprits) {
      (std::includes(state.current_.begin(), state.current_.end(), c.begin(), c.end()) ? stillThere : gone)
          .push_back(std::move(c));
    }
    ++played;
    if (!stillThere.empty() && !gone.empty()) {
      Search other = state;
      other.Take(false);
      worst = std::max(worst, played + PlayOn(std::move(other), std::move(gone)));
      gone.clear();
    }
    const bool answer = !stillThere.empty();
    culprits = std::move(answer ? stillThere : gone);
    state.Take(answer);
  }
  return std::max(worst, played);
}

size_t Search::RoundsLeftAtMost() const {
  // When no answer has been 没了 yet, one more game may try none of them.
  const size_t none = sawGone_ ? 0 : 1;
  switch (phase_) {
    case Phase::kDone:
      return 0;
    case Phase::kHalving:
      if (candidates_.size() <= 1) return (Known(candidates_) ? 0 : 1) + none;
      // Halvings down to one package, then one game to confirm it (or, if
      // every answer was 还在, to try none).
      return CeilLog2(candidates_.size()) + 1;
    case Phase::kDdmin:
      return ReduceBound();
  }
  return 0;
}

std::string Search::Serialize() const {
  std::string out(kHeader);
  out += kLineBreak;
  for (const std::string& name : *names_) {
    out += kPackageWord;
    out += kSeparator;
    out += name;
    out += kLineBreak;
  }
  out += events_;
  return out;
}

std::optional<Search> Search::Parse(std::string_view input) {
  std::string_view rest = text::CutAtTerminator(input);
  std::vector<std::string_view> lines;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.empty() || lines[0] != kHeader) return std::nullopt;

  auto split = [](std::string_view line, std::string_view& word, std::string_view& value) {
    size_t tab = line.find(kSeparator);
    if (tab == std::string_view::npos) return false;
    word = line.substr(0, tab);
    value = line.substr(tab + 1);
    return true;
  };
  size_t at = 1;
  std::vector<std::string> packages;
  std::string_view word, value;
  for (; at < lines.size() && split(lines[at], word, value) && word == kPackageWord; ++at) {
    if (packages.size() == kMaxPackages) return std::nullopt;
    packages.emplace_back(value);
  }
  std::optional<Search> search = Start(packages);
  if (!search) return std::nullopt;

  std::vector<uint32_t> places;
  for (; at < lines.size(); ++at) {
    if (!split(lines[at], word, value) || search->Finished()) return std::nullopt;
    if (word == kStillThereWord || word == kGoneWord) {
      // The answer must be for what the search asks at this point: else it
      // was given for other packages, and taking it would misplace it.
      if (!ParsePlaces(value, places) || places != search->current_) return std::nullopt;
      search->Answer(word == kStillThereWord);
    } else if (word == kRemoveWord) {
      uint32_t place = 0;
      if (!ParseIndex(value, place) || place >= search->removed_.size() || search->removed_[place]) return std::nullopt;
      search->Remove((*search->names_)[place]);
    } else {
      return std::nullopt;
    }
  }
  return search;
}

std::string StatusText(const Search& search) {
  return "排查中：第 " + std::to_string(search.Round()) + " 轮，最多还需 " + std::to_string(search.RoundsLeftAtMost()) +
         " 轮";
}

std::string ResultText(const Search& search) {
  switch (search.Result()) {
    case Outcome::kSearching:
      return StatusText(search);
    case Outcome::kFound: {
      const std::vector<std::string> culprits = search.Culprits();
      std::string text = culprits.size() == 1 ? "问题由以下皮肤包引起：\r\n" : "问题由以下皮肤包共同引起：\r\n";
      for (const std::string& name : culprits) text += "\r\n" + name;
      return text;
    }
    case Outcome::kNotInPackages:
      return "不挂载任何参与排查的皮肤包时问题依然存在，它不是这些皮肤包引起的。";
    case Outcome::kContradictory:
      return "前后的回答互相矛盾（问题也许时有时无），无法确定是哪个皮肤包引起的。";
    case Outcome::kNothingLeft:
      return "还要排查的皮肤包都已被删除或暂停，排查结束。";
    case Outcome::kGoneWithRemoved:
      return "删除或暂停了部分皮肤包后问题不再出现，排查结束。";
  }
  return {};
}

}  // namespace culprit_search
