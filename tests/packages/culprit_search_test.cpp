// Finding the package that breaks the game: how many games it takes, what
// it names, how it ends when it cannot name one, packages taken out
// meanwhile, and its text in Config.
#include "packages/culprit_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace {

using culprit_search::Outcome;
using culprit_search::Search;

std::vector<std::string> Names(size_t n) {
  std::vector<std::string> names;
  for (size_t i = 0; i < n; ++i) names.push_back("皮肤" + std::to_string(i) + ".zip");
  return names;
}

size_t CeilLog2(size_t n) {
  size_t bits = 0;
  while ((size_t{1} << bits) < n) ++bits;
  return bits;
}

// Whether the problem shows with `mounted`: exactly when every package of
// `culprits` is mounted.
bool Breaks(const std::vector<std::string>& mounted, const std::vector<std::string>& culprits) {
  return std::all_of(culprits.begin(), culprits.end(), [&](const std::string& c) {
    return std::find(mounted.begin(), mounted.end(), c) != mounted.end();
  });
}

// Which of the bounds said before each game are checked.
enum class Bounds { kAll, kWhileReducing, kNone };

struct Played {
  size_t answers = 0;
  // The bound said before each game held from there on: for one package at
  // fault always, for more once the search reduces.
  bool boundsHeld = true;
};

// Plays a search to its end with answers from `breaks`; fails the test if
// a set of packages is asked about twice.
Played Play(Search& search, const std::function<bool(const std::vector<std::string>&)>& breaks, Bounds bounds) {
  std::vector<std::pair<size_t, size_t>> said;  // answers so far, bound said
  std::set<std::vector<std::string>> asked;
  while (!search.Finished() && search.Answers() < 10000) {
    if (bounds == Bounds::kAll || (bounds == Bounds::kWhileReducing && search.Reducing())) {
      said.emplace_back(search.Answers(), search.RoundsLeftAtMost());
      EXPECT_GE(said.back().second, 1u);
    }
    EXPECT_TRUE(asked.insert(search.Current()).second) << "asked twice in round " << search.Round();
    search.Answer(breaks(search.Current()));
  }
  Played played{search.Answers(), true};
  for (const auto& [before, bound] : said) played.boundsHeld = played.boundsHeld && played.answers - before <= bound;
  EXPECT_EQ(search.RoundsLeftAtMost(), 0u);
  EXPECT_TRUE(search.Current().empty());
  return played;
}

// One package at fault among n: named in at most ceil(log2 n) + 1 games,
// and the bound said before each game holds.
TEST(CulpritSearchTest, OnePackageInAtMostLogPlusOneGames) {
  for (size_t n = 2; n <= 64; ++n) {
    const std::vector<std::string> names = Names(n);
    for (size_t at = 0; at < n; ++at) {
      Search search = *Search::Start(names);
      EXPECT_EQ(search.Round(), 1u);
      EXPECT_EQ(search.RoundsLeftAtMost(), CeilLog2(n) + 1);
      const Played played = Play(search, [&](const auto& mounted) { return Breaks(mounted, {names[at]}); }, Bounds::kAll);
      ASSERT_EQ(search.Result(), Outcome::kFound) << n << " " << at;
      EXPECT_EQ(search.Culprits(), std::vector<std::string>{names[at]}) << n << " " << at;
      EXPECT_LE(played.answers, CeilLog2(n) + 1) << n << " " << at;
      EXPECT_TRUE(played.boundsHeld) << n << " " << at;
    }
  }
}

// Two packages that break the game only together: both named. Every pair
// among up to 16 packages and a sample of larger searches; the most games
// measured was 29 for 16 packages and 47 for 64.
TEST(CulpritSearchTest, TwoPackagesTogetherAreNamedTogether) {
  std::vector<std::pair<size_t, size_t>> pairs;
  std::vector<size_t> sizes;
  for (size_t n = 2; n <= 16; ++n) sizes.push_back(n);
  sizes.insert(sizes.end(), {24, 37, 64});
  for (size_t n : sizes) {
    const std::vector<std::string> names = Names(n);
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = i + 1; j < n; ++j) {
        // Larger searches: every third pair and those at the ends.
        if (n > 16 && (i * n + j) % 3 != 0 && j != n - 1) continue;
        const std::vector<std::string> culprits = {names[i], names[j]};
        Search search = *Search::Start(names);
        // The bound is worked out by playing every pair on: checked for
        // the smaller searches.
        const Played played = Play(search, [&](const auto& mounted) { return Breaks(mounted, culprits); },
                                   n <= 10 ? Bounds::kWhileReducing : Bounds::kNone);
        ASSERT_EQ(search.Result(), Outcome::kFound) << n << " " << i << " " << j;
        EXPECT_EQ(search.Culprits(), culprits);
        EXPECT_LE(played.answers, 10 * CeilLog2(n)) << n << " " << i << " " << j;
        EXPECT_TRUE(played.boundsHeld) << n << " " << i << " " << j;
      }
    }
  }
}

TEST(CulpritSearchTest, ThreePackagesTogetherAreNamedTogether) {
  const std::vector<std::string> names = Names(12);
  const std::vector<std::string> culprits = {names[1], names[6], names[10]};
  Search search = *Search::Start(names);
  Play(search, [&](const auto& mounted) { return Breaks(mounted, culprits); }, Bounds::kWhileReducing);
  EXPECT_EQ(search.Result(), Outcome::kFound);
  EXPECT_EQ(search.Culprits(), culprits);
  EXPECT_EQ(culprit_search::ResultText(search), "问题由以下皮肤包共同引起：\r\n\r\n皮肤1.zip\r\n皮肤6.zip\r\n皮肤10.zip");
}

// Every answer 还在: the search ends by trying none of the packages, and
// when the problem stays then too, names none.
TEST(CulpritSearchTest, ProblemWithNothingMountedIsNotThePackages) {
  for (size_t n : {2u, 5u, 16u}) {
    Search search = *Search::Start(Names(n));
    std::vector<std::string> last;
    const Played played = Play(search, [&](const auto& mounted) { return last = mounted, true; }, Bounds::kAll);
    EXPECT_EQ(search.Result(), Outcome::kNotInPackages);
    EXPECT_TRUE(last.empty());
    EXPECT_TRUE(search.Culprits().empty());
    EXPECT_LE(played.answers, CeilLog2(n) + 1);
  }
  // The same start, but the game is fine with none: the last one tried is
  // named.
  const std::vector<std::string> names = Names(5);
  Search search = *Search::Start(names);
  Play(search, [](const auto& mounted) { return !mounted.empty(); }, Bounds::kAll);
  EXPECT_EQ(search.Result(), Outcome::kFound);
  EXPECT_EQ(search.Culprits(), std::vector<std::string>{names[0]});
}

// A problem that comes and goes: one package at fault, but the first game
// with it mounted went well. The answers say it breaks the game alone and
// not with another package beside it: nothing is named.
TEST(CulpritSearchTest, ContradictingAnswersNameNothing) {
  const std::vector<std::string> names = Names(4);
  Search search = *Search::Start(names);
  bool first = true;
  Play(search,
       [&](const auto& mounted) {
         bool breaks = Breaks(mounted, {names[0]}) && !first;
         first = false;
         return breaks;
       },
       Bounds::kWhileReducing);
  EXPECT_EQ(search.Result(), Outcome::kContradictory);
  EXPECT_TRUE(search.Culprits().empty());
  EXPECT_EQ(culprit_search::ResultText(search), "前后的回答互相矛盾（问题也许时有时无），无法确定是哪个皮肤包引起的。");
}

TEST(CulpritSearchTest, StartsOnlyWithTwoDistinctPackageNames) {
  EXPECT_FALSE(Search::Start({}));
  EXPECT_FALSE(Search::Start({"a.zip"}));
  EXPECT_FALSE(Search::Start({"a.zip", "A.ZIP"}));
  EXPECT_FALSE(Search::Start({"a.zip", "b\tc.zip"}));
  EXPECT_FALSE(Search::Start({"a.zip", "..\\b.zip"}));
  EXPECT_FALSE(Search::Start(Names(culprit_search::kMaxPackages + 1)));
  // A trail byte that is a letter is not folded: two names.
  EXPECT_TRUE(Search::Start({"\xB0\x41.zip", "\xB0\x61.zip"}));
}

TEST(CulpritSearchTest, StatusAndFirstQuestion) {
  Search search = *Search::Start(Names(8));
  EXPECT_EQ(culprit_search::StatusText(search), "排查中：第 1 轮，最多还需 4 轮");
  EXPECT_EQ(search.Current(), (std::vector<std::string>{"皮肤0.zip", "皮肤1.zip", "皮肤2.zip", "皮肤3.zip"}));
  search.Answer(false);
  EXPECT_EQ(culprit_search::StatusText(search), "排查中：第 2 轮，最多还需 3 轮");
  EXPECT_EQ(search.Current(), (std::vector<std::string>{"皮肤4.zip", "皮肤5.zip"}));
}

// A package deleted or paused by hand meanwhile leaves the search: it is
// never mounted again, and the one at fault is still found.
TEST(CulpritSearchTest, PackageTakenOutMidwayLeavesTheSearch) {
  const std::vector<std::string> names = Names(8);
  Search search = *Search::Start(names);
  search.Answer(false);  // 0-3 went well
  EXPECT_TRUE(search.Remove("皮肤5.ZIP"));
  EXPECT_FALSE(search.Remove("皮肤5.zip"));
  EXPECT_FALSE(search.Remove("其他.zip"));
  Play(search,
       [&](const auto& mounted) {
         EXPECT_EQ(std::find(mounted.begin(), mounted.end(), names[5]), mounted.end());
         return Breaks(mounted, {names[6]});
       },
       Bounds::kAll);
  EXPECT_EQ(search.Result(), Outcome::kFound);
  EXPECT_EQ(search.Culprits(), std::vector<std::string>{names[6]});
  EXPECT_EQ(search.Packages().size(), 7u);
  EXPECT_FALSE(search.Remove(names[0]));  // finished
}

// The package at fault taken out by the player: what showed the problem no
// longer does, and the search says so rather than naming another.
TEST(CulpritSearchTest, CulpritTakenOutEndsTheSearch) {
  const std::vector<std::string> names = Names(8);
  Search search = *Search::Start(names);
  search.Answer(false);
  ASSERT_TRUE(search.Remove(names[7]));
  Play(search, [&](const auto& mounted) { return Breaks(mounted, {names[7]}); }, Bounds::kWhileReducing);
  EXPECT_EQ(search.Result(), Outcome::kGoneWithRemoved);
  EXPECT_TRUE(search.Culprits().empty());

  // Reducing two packages at fault, one of them taken out.
  Search pair = *Search::Start(names);
  while (!pair.Reducing()) pair.Answer(Breaks(pair.Current(), {names[1], names[6]}));
  ASSERT_TRUE(pair.Remove(names[6]));
  Play(pair, [&](const auto& mounted) { return Breaks(mounted, {names[1], names[6]}); }, Bounds::kWhileReducing);
  EXPECT_EQ(pair.Result(), Outcome::kGoneWithRemoved);
}

TEST(CulpritSearchTest, EveryPackageLeftTakenOutEndsTheSearch) {
  Search search = *Search::Start({"a.zip", "b.zip"});
  EXPECT_EQ(search.Current(), std::vector<std::string>{"a.zip"});
  ASSERT_TRUE(search.Remove("a.zip"));
  EXPECT_EQ(search.Current(), std::vector<std::string>{"b.zip"});
  ASSERT_TRUE(search.Remove("b.zip"));
  EXPECT_TRUE(search.Finished());
  EXPECT_EQ(search.Result(), Outcome::kNothingLeft);
  EXPECT_TRUE(search.Packages().empty());
  EXPECT_EQ(culprit_search::ResultText(search), "还要排查的皮肤包都已被删除或暂停，排查结束。");
}

TEST(CulpritSearchTest, TextNamesPackagesAnswersAndRemovals) {
  Search search = *Search::Start({"a.zip", "俓.zip", "c.zip"});
  search.Answer(false);  // a and 俓 went well
  search.Remove("a.zip");
  EXPECT_EQ(search.Serialize(),
            "#问题皮肤排查\t1\r\n皮肤包\ta.zip\r\n皮肤包\t俓.zip\r\n皮肤包\tc.zip\r\n"
            "没了\t0 1\r\n移除\t0\r\n");
  // The last package left is tried alone.
  EXPECT_EQ(search.Current(), std::vector<std::string>{"c.zip"});
}

// At any point of a search its text, read back, goes on exactly as it
// would have: the same question, round, bound and end.
TEST(CulpritSearchTest, TextReadBackGoesOnTheSame) {
  const std::vector<std::string> names = Names(11);
  const std::vector<std::string> culprits = {names[2], names[9]};
  Search search = *Search::Start(names);
  for (int step = 0; !search.Finished(); ++step) {
    if (step == 3) {
      ASSERT_TRUE(search.Remove(names[4]));
    }
    const std::optional<Search> read = Search::Parse(search.Serialize());
    ASSERT_TRUE(read) << step;
    EXPECT_EQ(read->Current(), search.Current());
    EXPECT_EQ(read->Round(), search.Round());
    EXPECT_EQ(read->RoundsLeftAtMost(), search.RoundsLeftAtMost());
    EXPECT_EQ(read->Serialize(), search.Serialize());
    search.Answer(Breaks(search.Current(), culprits));
  }
  const std::optional<Search> read = Search::Parse(search.Serialize());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Result(), Outcome::kFound);
  EXPECT_EQ(read->Culprits(), culprits);
  // Line ends as an editor may leave them.
  std::string lf = search.Serialize();
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  EXPECT_EQ(Search::Parse(lf)->Culprits(), culprits);
}

struct DamagedCase : test_support::NamedCase {
  std::string text;
};

class CulpritSearchDamagedStateTest : public testing::TestWithParam<DamagedCase> {};

// A state that is damaged in any way is no state: played on, it would
// mount other packages than those the answers were for.
TEST_P(CulpritSearchDamagedStateTest, GivesNothing) { EXPECT_FALSE(Search::Parse(GetParam().text)); }

const std::string kHead = "#问题皮肤排查\t1\r\n皮肤包\ta.zip\r\n皮肤包\tb.zip\r\n皮肤包\tc.zip\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CulpritSearchDamagedStateTest,
    testing::Values(DamagedCase{{"Empty"}, ""}, DamagedCase{{"OtherForm"}, "#问题皮肤排查\t2\r\n皮肤包\ta.zip\r\n皮肤包\tb.zip\r\n"},
                    DamagedCase{{"NoHeader"}, "皮肤包\ta.zip\r\n皮肤包\tb.zip\r\n"},
                    DamagedCase{{"OnePackage"}, "#问题皮肤排查\t1\r\n皮肤包\ta.zip\r\n"},
                    DamagedCase{{"PackageTwice"}, kHead + "皮肤包\tA.zip\r\n"},
                    DamagedCase{{"PathForName"}, "#问题皮肤排查\t1\r\n皮肤包\ta.zip\r\n皮肤包\t..\\b.zip\r\n"},
                    DamagedCase{{"AnswerForOtherPackages"}, kHead + "没了\t1 2\r\n"},
                    DamagedCase{{"PlacesOutOfOrder"}, kHead + "没了\t1 0\r\n"},
                    DamagedCase{{"PlaceTwice"}, kHead + "没了\t0 0 1\r\n"},
                    DamagedCase{{"PlaceNoNumber"}, kHead + "没了\t0 x\r\n"},
                    DamagedCase{{"AnswerWithoutTab"}, kHead + "没了\r\n"},
                    DamagedCase{{"UnknownWord"}, kHead + "也许\t0 1\r\n"},
                    DamagedCase{{"RemovedTwice"}, kHead + "移除\t2\r\n移除\t2\r\n"},
                    DamagedCase{{"RemovedBeyondList"}, kHead + "移除\t3\r\n"},
                    DamagedCase{{"PackageAfterAnswers"}, kHead + "没了\t0 1\r\n皮肤包\td.zip\r\n"},
                    DamagedCase{{"AnswerAfterTheEnd"}, kHead + "没了\t0 1\r\n还在\t2\r\n还在\t\r\n"}),
    test_support::CaseName());

TEST(CulpritSearchTest, TextCutAtTerminatorIsReadToThere) {
  const std::string text = kHead + "没了\t0 1\r\n";
  std::string cut = text + std::string(1, '\0') + "garbage";
  EXPECT_EQ(Search::Parse(cut)->Serialize(), text);
  // The last package breaks the game alone; an answer was 没了, so the
  // game need not be tried with none.
  EXPECT_EQ(Search::Parse(text + "还在\t2\r\n")->Culprits(), std::vector<std::string>{"c.zip"});
}

}  // namespace
