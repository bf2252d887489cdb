// After a game update, for a game of 60,000 files and 1,000 packages:
// 1. the record of Game\DATA read from its text (goal: under 100 ms),
//    written, taken from an unordered walk, and two records compared;
// 2. which of 1,000 packages of 2,000 entries each a change of 3,000 files
//    touched (goal: under 200 ms);
// 3. the bound of games left in a search among 128 packages reduced by
//    delta debugging, which the status line asks for after each answer.
// It needs no Windows API but the clock, and also builds natively, where it
// runs as (one line)
//   g++ -std=c++20 -O2 -I. bench/update_bench.cpp packages/game_files_record.cpp packages/update_impact.cpp
//     packages/culprit_search.cpp packages/package_contents.cpp packages/archive_entry_name.cpp
//     packages/pending_job_text.cpp base/text.cpp -o update_bench
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "packages/culprit_search.h"
#include "packages/game_files_record.h"
#include "packages/update_impact.h"

#ifdef _WIN32
#include "bench/bench_clock.h"
#else
// <chrono> is for the native build only: its "µs" has no GBK form, and the
// Windows build's strings are GBK.
#include <chrono>
namespace bench {
inline double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace bench
#endif

namespace {

constexpr int kFiles = 60000;
constexpr int kPackages = 1000;
constexpr int kEntries = 2000;
constexpr int kChanged = 3000;

double Ms() { return 1000.0 * bench::NowSeconds(); }

// The fastest of five runs of `run`.
template <class F>
double Fastest(F run) {
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    double start = Ms();
    run();
    best = std::min(best, Ms() - start);
  }
  return best;
}

std::string PathOf(int i) {
  return "Characters\\Hero" + std::to_string(i % 160) + "\\Skins\\Skin" + std::to_string(i / 160 % 30) +
         "\\Particles\\hero" + std::to_string(i % 160) + "_file" + std::to_string(i) + ".dds";
}

}  // namespace

int main() {
  // A walk of the game's data, in the order of the folders rather than the
  // record's.
  game_files::Builder walk("D:\\WeGameApps\\英雄联盟");
  for (int i = 0; i < kFiles; ++i) walk.Add(PathOf(i), {static_cast<uint64_t>(i) * 977, 133793024000000000u + i});
  double finish = 0;
  game_files::Record record;
  {
    double start = Ms();
    record = walk.Finish();
    finish = Ms() - start;
  }
  std::string text;
  const double serialize = Fastest([&] { text = game_files::Serialize(record); });
  std::optional<game_files::Record> read;
  const double parse = Fastest([&] { read = game_files::Parse(text); });
  if (!read || *read != record) {
    std::printf("update: the record did not read back\n");
    return 1;
  }
  game_files::Builder updated(record.Game());
  for (int i = 0; i < kFiles; ++i) {
    updated.Add(PathOf(i), {static_cast<uint64_t>(i) * 977 + (i % (kFiles / kChanged) == 0 ? 1 : 0),
                            133793024000000000u + i});
  }
  const game_files::Record after = updated.Finish();
  game_files::Difference diff;
  const double compare = Fastest([&] { diff = game_files::Diff(record, after); });
  std::printf("update: record of %d files: %zu bytes of text, read %.1f ms, written %.1f ms, ordered from a walk %.1f ms, "
              "compared %.1f ms (%zu changed)\n",
              kFiles, text.size(), parse, serialize, finish, compare, diff.changed.size());

  // 1,000 packages of 2,000 game files each, a twentieth of them touched.
  std::vector<update_impact::Package> packages;
  for (int p = 0; p < kPackages; ++p) {
    package_contents::Builder builder;
    builder.Reserve(kEntries);
    for (int e = 0; e < kEntries; ++e) {
      int file = (p * 37 + e * 31) % kFiles;
      builder.Add("Game/DATA/" + PathOf(file), 1, 1);
    }
    packages.push_back({"皮肤" + std::to_string(p) + ".zip", "", "Hero" + std::to_string(p % 160),
                        std::make_shared<package_contents::Contents>(builder.Finish(true))});
  }
  std::vector<update_impact::Affected> affected;
  const double impact = Fastest([&] { affected = update_impact::Find(diff, packages); });
  std::printf("update: %d packages of %d entries against %zu changed files: %.1f ms (%zu packages touched)\n", kPackages,
              kEntries, diff.changed.size(), impact, affected.size());

  // A search that found two packages at fault among 128.
  std::vector<std::string> names;
  for (int i = 0; i < 128; ++i) names.push_back("皮肤" + std::to_string(i) + ".zip");
  std::optional<culprit_search::Search> search = culprit_search::Search::Start(names);
  auto breaks = [&](const std::vector<std::string>& mounted) {
    return std::count(mounted.begin(), mounted.end(), names[3]) + std::count(mounted.begin(), mounted.end(), names[100]) == 2;
  };
  while (!search->Reducing()) search->Answer(breaks(search->Current()));
  double worstBound = 0;
  size_t rounds = 0;
  while (!search->Finished()) {
    double start = Ms();
    (void)search->RoundsLeftAtMost();
    worstBound = std::max(worstBound, Ms() - start);
    search->Answer(breaks(search->Current()));
    ++rounds;
  }
  std::printf("update: search among 128 packages, two at fault: %zu answers, bound of games left at most %.1f ms\n",
              search->Answers(), worstBound);

  const bool met = parse < 100 && impact < 200;
  std::printf("update: goals record read under 100 ms, impact under 200 ms: %s\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}
