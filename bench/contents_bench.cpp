// What packages hold, under Wine:
// 1. the overlap of 200 mounted packages of 2,000 entries each (the pairs
//    that hold one path with other contents), cold (every central directory
//    read) and cached (nothing changed since the last time); goals: cold
//    under 1 s, cached under 50 ms;
// 2. the check (检查挂载) of those 200 packages without the pass over their
//    data, cold and cached; goal under 1 s;
// 3. the step the operation worker takes after the first refresh of 1,000
//    packages without a recorded champion: reading their directories and
//    recording their heroes (no goal: the list never waits for it).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "bench/bench_clock.h"
#include "bench/stored_zip.h"
#include "packages/builtin_data.h"
#include "packages/central_directory.h"
#include "packages/content_conflicts.h"
#include "packages/contents_cache.h"
#include "packages/hero_discovery.h"
#include "packages/mount_check.h"
#include "packages/mount_check_scan.h"
#include "packages/package_overlap.h"

namespace {

constexpr int kMounted = 200;
constexpr int kEntries = 2000;
constexpr int kCommon = 20;  // files every package holds, identical in all

double Ms() { return 1000.0 * bench::NowSeconds(); }

void Fail(const char* what) {
  std::printf("contents: %s\n", what);
  std::fflush(stdout);
  ExitProcess(1);
}

void MakeFolder(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }

std::string NewGame(const std::string& root, const std::string& name) {
  std::string game = root + "\\" + name;
  MakeFolder(game);
  MakeFolder(game + "\\Game");
  MakeFolder(game + "\\Game\\Skins");
  return game;
}

// 200 packages, two per champion: the two of a champion replace the same
// 1,980 files with their own bytes, and all of them hold 20 files alike.
void LayOutMounted(const std::string& game, const std::vector<std::string>& heroes) {
  std::string mountList = "Aatrox.zip\r\nYasuo.zip\r\n";
  for (int i = 0; i < kMounted; ++i) {
    const std::string& hero = heroes[static_cast<size_t>(i / 2) % heroes.size()];
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(kEntries);
    for (int k = 0; k < kEntries - kCommon; ++k) {
      entries.emplace_back("DATA/Characters/" + hero + "/Skins/Skin0" + std::to_string(k % 10) + "/Particles/" + hero +
                               "_part" + std::to_string(k) + ".dds",
                           "package " + std::to_string(i) + " file " + std::to_string(k));
    }
    for (int k = 0; k < kCommon; ++k) {
      entries.emplace_back("DATA/Shaders/common" + std::to_string(k) + ".fx", "the same shader " + std::to_string(k));
    }
    std::string name = "挂载包-" + std::to_string(i) + ".zip";
    if (!bench::WriteWhole(game_paths::SkinPath(game, name), bench::StoredZip(entries))) Fail("cannot write a package");
    mountList += "Skins\\" + name + "\r\n";
  }
  if (!bench::WriteWhole(game + "\\Game\\ClientZips.txt", mountList)) Fail("cannot write the mount list");
}

// 1,000 small packages as players have them, none with a recorded champion.
void LayOutUnrecorded(const std::string& game, const std::vector<std::string>& heroes) {
  for (int i = 0; i < 1000; ++i) {
    const std::string& hero = heroes[static_cast<size_t>(i) % heroes.size()];
    std::string name = "皮肤包-" + std::to_string(i) + ".zip";
    std::string bytes = bench::StoredZip({{"DATA/Characters/" + hero + "/", ""},
                                          {"DATA/Characters/" + hero + "/Skins/Skin01/" + hero + ".dds", name},
                                          {"DATA/Characters/" + hero + "/Skins/Skin01/" + hero + ".skn", name}});
    if (!bench::WriteWhole(game_paths::SkinPath(game, name), bytes)) Fail("cannot write a package");
  }
  bench::WriteWhole(game + "\\Game\\ClientZips.txt", "Aatrox.zip\r\n");
}

template <class F>
double Time(F work) {
  double start = Ms();
  work();
  return Ms() - start;
}

// The fastest of `runs`: other load on the machine only ever adds time.
template <class F>
double Fastest(int runs, F work) {
  double best = 1e18;
  for (int i = 0; i < runs; ++i) best = std::min(best, Time(work));
  return best;
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // Wine gives process ids again from run to run: a folder a run before
  // left is cleared first.
  std::string root = std::string(temp) + "mumian-contents-bench-" + std::to_string(GetCurrentProcessId());
  folder_ops::RemoveFolderTree(root);
  MakeFolder(root);
  paths::SetProgramFolder(root);
  MakeFolder(root + "\\Config");
  std::vector<std::string> heroes = bench::HeroKeys(builtin_data::HeroNameTable());
  if (heroes.size() < 100) Fail("the hero table is too short");

  const std::string game = NewGame(root, "game-200");
  LayOutMounted(game, heroes);
  contents_cache::Cache& cache = contents_cache::Shared();

  // 1. The overlap. Cold: nothing read yet (the file cache of the system
  // holds the archives, as after any earlier look at them).
  size_t pairs = 0;
  double cold = 1e18;
  for (int run = 0; run < 3; ++run) {
    cache.Clear();
    cold = std::min(cold, Time([&] { pairs = content_conflicts::AmongMounted(game).size(); }));
  }
  if (pairs != kMounted / 2) Fail("unexpected pairs");
  double cached = Fastest(10, [&] { content_conflicts::AmongMounted(game); });
  // Its two parts: the directories, and the overlap of what they hold.
  std::vector<package_overlap::Package> read;
  double reading = Fastest(3, [&] {
    read.clear();
    for (const std::string& name : game_paths::ListedPackages(game)) {
      read.push_back({name, std::make_shared<package_contents::Contents>(
                                central_directory::Read(game_paths::SkinPath(game, name)))});
    }
  });
  double overlapping = Fastest(3, [&] { package_overlap::Find(read); });
  std::printf("contents: overlap of %d mounted packages of %d entries each (%zu pairs): cold %.0f ms (reading the "
              "directories %.0f ms, the overlap %.0f ms), cached %.1f ms; goals cold under 1000 ms: %s, cached under "
              "50 ms: %s\n",
              kMounted, kEntries, pairs, cold, reading, overlapping, cached, cold < 1000 ? "met" : "MISSED",
              cached < 50 ? "met" : "MISSED");
  std::fflush(stdout);

  // 2. The check without the data pass.
  size_t findings = 0;
  double checkCold = 1e18;
  for (int run = 0; run < 3; ++run) {
    cache.Clear();
    checkCold = std::min(checkCold, Time([&] { findings = mount_check::Check(mount_check_scan::Read(game)).size(); }));
  }
  double checkCached = Fastest(5, [&] { mount_check::Check(mount_check_scan::Read(game)); });
  std::printf("contents: check of %d mounted packages without the data pass (%zu findings): cold %.0f ms, cached %.0f ms; "
              "goal under 1000 ms: %s\n",
              kMounted, findings, checkCold, checkCached, checkCold < 1000 ? "met" : "MISSED");
  std::fflush(stdout);

  // 3. The worker's step after the first refresh of 1,000 unrecorded packages.
  const std::string many = NewGame(root, "game-1000");
  LayOutUnrecorded(many, heroes);
  cache.Clear();
  size_t written = 0;
  double discovery = Time([&] { written = hero_discovery::FindMissing(many, game_paths::ListedPackages(many)); });
  if (written == 0) Fail("no hero was found");
  double again = Time([&] { hero_discovery::FindMissing(many, game_paths::ListedPackages(many)); });
  std::printf("contents: heroes of 1000 packages without one, found on the operation worker after a refresh: %.0f ms "
              "(%zu recorded), the next time %.0f ms\n",
              discovery, written, again);
  std::fflush(stdout);

  folder_ops::RemoveFolderTree(root);
  return 0;
}
