// The record of a game's own files, for a game folder of 60,000 files below
// Game\DATA: taken by the program's walk (game_files_watch::Walk), against a
// bare walk of the same tree with the same listing calls (FindFirstFileExW,
// FindExInfoBasic, a large fetch) that only counts the files. Goal: the
// record takes at most 1.5 times the bare walk. Also the whole look at start
// (the walk, the saved record read, compared and written again).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/file_system.h"
#include "base/folder_ops.h"
#include "base/program_paths.h"
#include "bench/bench_clock.h"
#include "packages/game_files_watch.h"

namespace {

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 300;

double Ms() { return 1000.0 * bench::NowSeconds(); }

template <class F>
double Fastest(int runs, F run) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    double start = Ms();
    run();
    best = std::min(best, Ms() - start);
  }
  return best;
}

size_t BareWalk(const std::wstring& folder) {
  size_t count = 0;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    if (data.cFileName[0] == L'.' && (!data.cFileName[1] || (data.cFileName[1] == L'.' && !data.cFileName[2]))) {
      continue;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      count += BareWalk(folder + L"\\" + data.cFileName);
    } else {
      ++count;
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return count;
}

// The game folder, made once and kept beside the benchmark between runs.
std::string MakeGame() {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string game = std::string(temp) + "mumian-bench-game";
  const std::string data = game + "\\Game\\DATA";
  const std::string done = game + "\\made";
  if (folder_ops::IsFile(done)) return game;
  folder_ops::RemoveFolderTree(game);
  for (int f = 0; f < kFolders; ++f) {
    const std::string folder = data + "\\Characters\\Hero" + std::to_string(f % 160) + "\\Skins\\Skin" + std::to_string(f);
    folder_ops::CreateFolderTree(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) {
      HANDLE file = files::Open(folder + "\\hero_file" + std::to_string(i) + ".dds", GENERIC_WRITE, 0, CREATE_ALWAYS);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }
  HANDLE marker = files::Open(done, GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  return game;
}

}  // namespace

int main() {
  const std::string game = MakeGame();
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  paths::SetProgramFolder(std::string(temp) + "mumian-bench-program");
  folder_ops::CreateFolderTree(paths::ProgramFolder() + "\\Config");
  const std::wstring data = files::WidePath(game + "\\Game\\DATA");
  size_t bare = 0, recorded = 0;
  // Once each first, so that both find the tree in the system's cache.
  BareWalk(data);
  game_files_watch::Walk(game);
  const double bareMs = Fastest(5, [&] { bare = BareWalk(data); });
  const double recordMs = Fastest(5, [&] { recorded = game_files_watch::Walk(game).Size(); });
  game_files_watch::Refresh(game);
  const double lookMs = Fastest(3, [&] { game_files_watch::Refresh(game); });
  std::printf("game files record: %zu files; bare walk %.1f ms, record %.1f ms (%.2f times the walk, goal <= 1.5); "
              "the look at start (walk, read, compare, write) %.1f ms (%zu files recorded)\n",
              bare, bareMs, recordMs, recordMs / bareMs, lookMs, recorded);
  return recordMs <= 1.5 * bareMs ? 0 : 1;
}
