// Finding the running game: the stand-in game started from a game folder's
// Game folder is found, under every spelling of the folder; started from
// anywhere else (the launcher's place, a folder with a similar name) it is
// not; and the watcher tells when it starts and ends.
#include "desktop/game_process.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "tests/support/files.h"
#include "tests/support/stand_in_game.h"

namespace {

using test_support::StandInGame;

class GameProcessTest : public testing::Test {
 protected:
  GameProcessTest() {
    game_ = root_ / "英雄联盟 国服";
    test_support::MakeFolders(game_ + "\\Game\\DATA");
    test_support::WriteBytes(game_ + "\\Game\\ClientZips.txt", "Aatrox.zip\r\n");
  }

  // The ids of the processes Find reports for `folder`.
  static std::vector<DWORD> Found(const std::string& folder) {
    std::vector<DWORD> ids;
    for (const game_process::Process& p : game_process::Find(folder)) ids.push_back(p.id);
    return ids;
  }

  test_support::TempFolder root_;
  std::string game_;
};

TEST_F(GameProcessTest, GameStartedFromTheGameFolderIsFoundUntilItEnds) {
  StandInGame game(game_ + "\\Game\\" + std::string(StandInGame::kGameProgram));
  EXPECT_EQ(Found(game_), std::vector<DWORD>{});
  ASSERT_TRUE(game.Start());
  std::vector<game_process::Process> found = game_process::Find(game_);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, game.ProcessId());
  EXPECT_EQ(found[0].name, StandInGame::kGameProgram);
  EXPECT_EQ(game_process::Check(game_), (game_watcher::State{true, {"League of Legends.exe"}}));
  ASSERT_TRUE(game.End());
  EXPECT_EQ(Found(game_), std::vector<DWORD>{});
  EXPECT_EQ(game_process::Check(game_), game_watcher::State{});
}

// The client's helpers live deeper; two programs of one name are named once.
TEST_F(GameProcessTest, EveryProgramBelowTheGameFolderCounts) {
  test_support::MakeFolders(game_ + "\\Game\\bin\\深层");
  StandInGame first(game_ + "\\Game\\Client.exe");
  StandInGame second(game_ + "\\Game\\bin\\深层\\Client.exe");
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  std::vector<DWORD> ids = Found(game_);
  std::sort(ids.begin(), ids.end());
  std::vector<DWORD> expected = {first.ProcessId(), second.ProcessId()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(game_process::Check(game_), (game_watcher::State{true, {"Client.exe"}}));
}

TEST_F(GameProcessTest, ProgramsOutsideTheGameFolderDoNotCount) {
  const std::string similar = game_ + "2";
  test_support::MakeFolders(similar + "\\Game");
  test_support::MakeFolders(game_ + "\\TCLS");
  test_support::MakeFolders(game_ + "\\GameData");
  StandInGame launcher(game_ + "\\lol.launcher_tencent.exe");
  StandInGame client(game_ + "\\TCLS\\Client.exe");
  StandInGame prefix(game_ + "\\GameData\\" + std::string(StandInGame::kGameProgram));
  StandInGame otherGame(similar + "\\Game\\" + std::string(StandInGame::kGameProgram));
  for (StandInGame* program : {&launcher, &client, &prefix, &otherGame}) ASSERT_TRUE(program->Start()) << program->Path();
  EXPECT_EQ(Found(game_), std::vector<DWORD>{});
  // The other game folder sees its own game only.
  EXPECT_EQ(Found(similar), std::vector<DWORD>{otherGame.ProcessId()});
}

// The setting may hold the folder in another spelling than the system reports
// the program's path in.
TEST_F(GameProcessTest, AnySpellingOfTheGameFolderFindsIt) {
  StandInGame game(game_ + "\\Game\\" + std::string(StandInGame::kGameProgram));
  ASSERT_TRUE(game.Start());
  char shortPath[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameA(game_.c_str(), shortPath, MAX_PATH), 0u);
  std::string upper = game_;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  std::string slashes = game_;
  for (char& c : slashes) c = c == '\\' ? '/' : c;
  for (const std::string& spelling :
       {std::string(shortPath), upper, game_ + "\\", slashes, "\\\\?\\" + game_, game_ + "\\Game\\..", game_ + "\\\\"}) {
    EXPECT_EQ(Found(spelling), std::vector<DWORD>{game.ProcessId()}) << spelling;
  }
  EXPECT_EQ(Found(""), std::vector<DWORD>{});
}

// The stand-in started through a short path: the system may report its path
// in that form, which is still the game folder.
TEST_F(GameProcessTest, GameStartedThroughAShortPathIsFound) {
  StandInGame game(game_ + "\\Game\\" + std::string(StandInGame::kGameProgram));
  char shortExe[MAX_PATH] = {};
  ASSERT_GT(GetShortPathNameA(game.Path().c_str(), shortExe, MAX_PATH), 0u);
  StandInGame viaShort(shortExe);  // copies over the same file, then starts it by the short name
  ASSERT_TRUE(viaShort.Start());
  EXPECT_EQ(Found(game_), std::vector<DWORD>{viaShort.ProcessId()});
}

class Heard {
 public:
  void Add(const game_watcher::State& state) {
    std::lock_guard<std::mutex> hold(lock_);
    states_.push_back(state);
    changed_.notify_all();
  }
  bool WaitFor(size_t count, DWORD ms = 10000) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return states_.size() >= count; });
  }
  std::vector<game_watcher::State> states() {
    std::lock_guard<std::mutex> hold(lock_);
    return states_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<game_watcher::State> states_;
};

TEST_F(GameProcessTest, WatcherTellsWhenTheGameStartsAndEnds) {
  Heard heard;
  // Every 100 ms, so that the test needs no poke.
  auto watcher = game_process::MakeWatcher(game_, [&](const game_watcher::State& s) { heard.Add(s); }, 100);
  ASSERT_TRUE(watcher->Start());
  ASSERT_TRUE(heard.WaitFor(1));
  StandInGame game(game_ + "\\Game\\" + std::string(StandInGame::kGameProgram));
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(heard.WaitFor(2));
  game.Kill();
  ASSERT_TRUE(heard.WaitFor(3));
  EXPECT_EQ(heard.states(), (std::vector<game_watcher::State>{
                                {}, {true, {"League of Legends.exe"}}, {}}));
  watcher->Stop();
  EXPECT_TRUE(watcher->WaitEnded(5000));
}

// After an operation the window pokes the watcher: the news comes at once,
// not after the interval.
TEST_F(GameProcessTest, PokedWatcherLooksAtOnce) {
  Heard heard;
  auto watcher = game_process::MakeWatcher(game_, [&](const game_watcher::State& s) { heard.Add(s); }, 600000);
  ASSERT_TRUE(watcher->Start());
  ASSERT_TRUE(heard.WaitFor(1));
  StandInGame game(game_ + "\\Game\\" + std::string(StandInGame::kGameProgram));
  ASSERT_TRUE(game.Start());
  DWORD poked = GetTickCount();
  watcher->Poke();
  ASSERT_TRUE(heard.WaitFor(2, 5000));
  EXPECT_LT(GetTickCount() - poked, 5000u);
  EXPECT_TRUE(watcher->Current().running);
}

}  // namespace
