// The one-click switch of a hero's skin for a game folder of 1,000 packages:
// the time from the call to the mount list written and read back (goal:
// under 200 ms), and the time to build the "切换皮肤" menu for the tray.
// Two layouts: 50 heroes of 20 packages each, and one hero that has them
// all (the switch then pauses up to 999 packages in its one write). Every
// other package is mounted, as a player's folder might be.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/folder_ops.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "bench/bench_clock.h"
#include "packages/skin_switch.h"

namespace {

constexpr int kPackages = 1000;

void WriteWhole(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD wrote = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(f);
}

std::string PackageName(int i) { return "皮肤包-" + std::to_string(i) + ".zip"; }

// A game folder of kPackages packages spread over `heroes` heroes.
std::string LayOut(const std::string& root, int heroes) {
  std::string game = root + "\\game-" + std::to_string(heroes);
  CreateDirectoryA(game.c_str(), nullptr);
  CreateDirectoryA((game + "\\Game").c_str(), nullptr);
  CreateDirectoryA((game + "\\Game\\Skins").c_str(), nullptr);
  std::string list = "Aatrox.zip\r\nYasuo.zip\r\n";
  std::string heroFile;
  for (int i = 0; i < kPackages; ++i) {
    WriteWhole(game + "\\Game\\Skins\\" + PackageName(i), "PK");
    if (i % 2 == 0) list += "Skins\\" + PackageName(i) + "\r\n";
    heroFile += "[" + PackageName(i) + "]\r\n值=英雄 " + std::to_string(i % heroes) + "\r\n";
  }
  WriteWhole(game + "\\Game\\ClientZips.txt", list);
  WriteWhole(paths::ProgramFolder() + "\\Config\\英雄名.ini", heroFile);
  return game;
}

struct Figures {
  double fastest, median;
};

Figures Summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

// Each run starts from the list as laid out and chooses a package that is
// not mounted (an odd one): every run writes the list, and with one hero it
// pauses the 500 mounted ones as well.
Figures TimeSwitch(const std::string& game) {
  const std::string laidOut = mount_list::Load(game);
  std::vector<double> times;
  for (int run = 0; run < 21; ++run) {
    mount_list::Write(game, laidOut);
    std::string chosen = PackageName(run * 2 + 1);
    double start = bench::NowSeconds();
    skin_switch::Result result = skin_switch::Switch(game, chosen);
    double end = bench::NowSeconds();
    if (result != skin_switch::Result::kSwitched) {
      std::printf("skin_switch: switch to %s failed\n", chosen.c_str());
      ExitProcess(1);
    }
    if (run > 0) times.push_back(1000.0 * (end - start));
  }
  return Summarise(times);
}

Figures TimeMenu(const std::string& game, size_t expectedHeroes) {
  std::vector<double> times;
  for (int run = 0; run < 11; ++run) {
    double start = bench::NowSeconds();
    std::vector<skin_switch::MenuHero> menu = skin_switch::Menu(game);
    double end = bench::NowSeconds();
    if (menu.size() != expectedHeroes) {
      std::printf("skin_switch: menu has %zu heroes, expected %zu\n", menu.size(), expectedHeroes);
      ExitProcess(1);
    }
    if (run > 0) times.push_back(1000.0 * (end - start));
  }
  return Summarise(times);
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string root = std::string(temp) + "mumian-switch-bench-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(root.c_str(), nullptr);
  paths::SetProgramFolder(root);
  CreateDirectoryA((root + "\\Config").c_str(), nullptr);

  bool met = true;
  for (int heroes : {50, 1}) {
    const std::string game = LayOut(root, heroes);
    Figures change = TimeSwitch(game);
    met = met && change.median < 200.0;
    Figures built = TimeMenu(game, static_cast<size_t>(heroes));
    std::printf("skin_switch: %d packages, %d per hero: switch %.1f ms (fastest %.1f), menu %.1f ms (fastest %.1f)\n",
                kPackages, kPackages / heroes, change.median, change.fastest, built.median, built.fastest);
  }
  std::printf("skin_switch: goal switch of 1000 packages under 200 ms: %s\n", met ? "met" : "MISSED");
  folder_ops::RemoveFolderTree(root);
  return 0;
}
