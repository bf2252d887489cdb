// Drives the stand-in game (stand_in_game_main.cpp) from a test: copies it
// to where the game's program would be, starts it holding chosen files open
// with no sharing, and ends or kills it. Started detached from the test's
// console and output: a stand-in that outlives its test must not hold
// ctest's output pipe open.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class StandInGame {
 public:
  // The name the game's program has in <game folder>\Game.
  static constexpr std::string_view kGameProgram = "League of Legends.exe";

  // Copies the stand-in to `exePath`, whose folder must exist; for the game
  // itself that is <game folder>\Game\League of Legends.exe.
  explicit StandInGame(std::string exePath);
  // Ends the process if it still runs (asked first, then killed) and waits
  // for it to be gone.
  ~StandInGame();
  StandInGame(const StandInGame&) = delete;
  StandInGame& operator=(const StandInGame&) = delete;

  // Starts it holding every file of `heldFiles` open; true once it holds
  // them all (false when it could not open one, or did not start).
  bool Start(const std::vector<std::string>& heldFiles = {}, DWORD ms = 20000);
  // Starts it as a game that the packages `culprits` break together: it
  // reads the mount list at start, and once told to end (or after `runMs`)
  // ends with exit code 1, a crash, when it mounted them all, else 0. True
  // once it has read the list.
  bool StartBreakingWith(const std::vector<std::string>& culprits, DWORD runMs = 10 * 60 * 1000);
  // Its exit code once it has ended; nothing while it runs or before a start.
  std::optional<DWORD> ExitCode() const;
  // Tells it to end, as a player closes the game; true once it has ended.
  bool End(DWORD ms = 10000);
  // Ends it at once, as a crash or the task manager does; waits until it is
  // gone.
  void Kill();
  bool Running() const;
  DWORD ProcessId() const { return pid_; }
  const std::string& Path() const { return exe_; }

 private:
  void Close();
  bool Launch(const std::string& arguments, DWORD ms);

  std::string exe_;
  std::string readyName_, endName_;
  HANDLE process_ = nullptr;
  HANDLE end_ = nullptr;
  DWORD pid_ = 0;
};

}  // namespace test_support
