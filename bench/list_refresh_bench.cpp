// Time of one skin list refresh (reading the Skins folder, the hero names
// and the mount list, then filling the list control) for 100 and 1,000
// packages, under Wine. Goal: 1,000 packages in under 100 ms. The same for
// 1,000 real packages none of which has its champion recorded yet: the
// refresh never opens an archive (the operation worker finds the heroes
// afterwards), so the goal is the same.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/skin_list_view.h"
#include "base/program_paths.h"
#include "bench/bench_clock.h"
#include "bench/stored_zip.h"

namespace {

std::string g_root;

void WriteWhole(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD wrote = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(f);
}

// A game folder with `count` packages, half of them mounted and named heroes.
std::string LayOut(int count) {
  std::string game = g_root + "\\game-" + std::to_string(count);
  CreateDirectoryA(game.c_str(), nullptr);
  CreateDirectoryA((game + "\\Game").c_str(), nullptr);
  CreateDirectoryA((game + "\\Game\\Skins").c_str(), nullptr);
  std::string mountList = "Aatrox.zip\r\nYasuo.zip\r\n";
  std::string heroes;
  for (int i = 0; i < count; ++i) {
    std::string name = "皮肤包-" + std::to_string(i) + ".zip";
    WriteWhole(game + "\\Game\\Skins\\" + name, "PK");
    if (i % 2 == 0) mountList += "Skins\\" + name + "\r\n";
    heroes += "[" + name + "]\r\n值=九尾妖狐 - 阿狸\r\n";
  }
  WriteWhole(game + "\\Game\\ClientZips.txt", mountList);
  WriteWhole(paths::ProgramFolder() + "\\Config\\英雄名.ini", heroes);
  return game;
}

// A game folder with `count` packages as players have them, every other one
// mounted, none with a recorded champion.
std::string LayOutUnrecorded(int count) {
  std::string game = g_root + "\\unrecorded-" + std::to_string(count);
  CreateDirectoryA(game.c_str(), nullptr);
  CreateDirectoryA((game + "\\Game").c_str(), nullptr);
  CreateDirectoryA((game + "\\Game\\Skins").c_str(), nullptr);
  std::string mountList = "Aatrox.zip\r\nYasuo.zip\r\n";
  for (int i = 0; i < count; ++i) {
    std::string name = "皮肤包-" + std::to_string(i) + ".zip";
    bench::WriteWhole(game + "\\Game\\Skins\\" + name,
                      bench::StoredZip({{"DATA/Characters/Ahri/", ""}, {"DATA/Characters/Ahri/Ahri.dds", name}}));
    if (i % 2 == 0) mountList += "Skins\\" + name + "\r\n";
  }
  WriteWhole(game + "\\Game\\ClientZips.txt", mountList);
  WriteWhole(paths::ProgramFolder() + "\\Config\\英雄名.ini", "");
  return game;
}

// The fastest of several refreshes after one warm-up: other load on the
// machine only ever adds time.
double TimeRefresh(HWND list, const std::string& game, int expectedRows) {
  std::vector<double> times;
  for (int run = 0; run < 12; ++run) {
    double start = bench::NowSeconds();
    std::vector<skin_list::Row> rows = skin_list::ReadRows(game);
    skin_list::Fill(list, rows);
    double end = bench::NowSeconds();
    if (static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) != expectedRows) {
      std::printf("list_refresh: expected %d rows\n", expectedRows);
      ExitProcess(1);
    }
    if (run > 0) times.push_back(1000.0 * (end - start));
  }
  return *std::min_element(times.begin(), times.end());
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  g_root = std::string(temp) + "mumian-bench-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(g_root.c_str(), nullptr);
  paths::SetProgramFolder(g_root);
  CreateDirectoryA((g_root + "\\Config").c_str(), nullptr);

  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  HWND parent = CreateWindowExA(0, "STATIC", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 422, 290, nullptr,
                                nullptr, nullptr, nullptr);
  HWND list = skin_list::Create(parent, 96);

  double small = TimeRefresh(list, LayOut(100), 100);
  double large = TimeRefresh(list, LayOut(1000), 1000);
  std::printf("list_refresh: 100 packages %.1f ms, 1000 packages %.1f ms (ratio %.1f; %.3f ms per further "
              "package); goal 1000 under 100 ms: %s\n",
              small, large, large / small, (large - small) / 900.0, large < 100.0 ? "met" : "MISSED");
  double unrecorded = TimeRefresh(list, LayOutUnrecorded(1000), 1000);
  std::printf("list_refresh: 1000 packages with heroes still to be found %.1f ms (with every hero recorded %.1f ms); "
              "goal under 100 ms: %s\n",
              unrecorded, large, unrecorded < 100.0 ? "met" : "MISSED");
  DestroyWindow(parent);
  std::string cleanup = "cmd /c rd /s /q \"" + g_root + "\"";
  WinExec(cleanup.c_str(), SW_HIDE);
  return 0;
}
