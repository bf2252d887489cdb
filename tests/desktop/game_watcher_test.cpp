// The watch over the running game: what it tells its listener and when, and
// that stopping it never waits on its thread nor lets a call through after.
#include "desktop/game_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using game_watcher::State;
using game_watcher::Watcher;
using namespace std::chrono_literals;

constexpr unsigned kLong = 60000;  // an interval no test waits for

State Running(std::vector<std::string> names) { return State{true, std::move(names)}; }

// A game that a test starts and ends, and a listener that records.
class Recorder {
 public:
  void SetGame(State state) {
    std::lock_guard<std::mutex> hold(lock_);
    game_ = std::move(state);
  }
  State Check() {
    std::lock_guard<std::mutex> hold(lock_);
    ++checks_;
    changed_.notify_all();
    return game_;
  }
  void Heard(const State& state) {
    std::lock_guard<std::mutex> hold(lock_);
    heard_.push_back(state);
    changed_.notify_all();
  }
  bool WaitHeard(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, 5s, [&] { return heard_.size() >= count; });
  }
  bool WaitChecks(int count) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, 5s, [&] { return checks_ >= count; });
  }
  std::vector<State> heard() {
    std::lock_guard<std::mutex> hold(lock_);
    return heard_;
  }
  int checks() {
    std::lock_guard<std::mutex> hold(lock_);
    return checks_;
  }
  Watcher Make(unsigned intervalMs = kLong) {
    return Watcher([this] { return Check(); }, [this](const State& s) { Heard(s); }, intervalMs);
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  State game_;
  int checks_ = 0;
  std::vector<State> heard_;
};

TEST(GameWatcherTest, TellsTheStateAtStartThenOnlyChanges) {
  Recorder recorder;
  Watcher watcher = recorder.Make();
  ASSERT_TRUE(watcher.Start());
  ASSERT_TRUE(recorder.WaitHeard(1));
  EXPECT_EQ(recorder.heard(), std::vector<State>{State{}});

  // The same answer again is not news.
  watcher.Poke();
  ASSERT_TRUE(recorder.WaitChecks(2));
  recorder.SetGame(Running({"League of Legends.exe"}));
  watcher.Poke();
  ASSERT_TRUE(recorder.WaitHeard(2));
  // A second program of the game is news too; its end as well.
  recorder.SetGame(Running({"League of Legends.exe", "Client.exe"}));
  watcher.Poke();
  ASSERT_TRUE(recorder.WaitHeard(3));
  recorder.SetGame(State{});
  watcher.Poke();
  ASSERT_TRUE(recorder.WaitHeard(4));
  EXPECT_EQ(recorder.heard(), (std::vector<State>{State{}, Running({"League of Legends.exe"}),
                                                  Running({"League of Legends.exe", "Client.exe"}), State{}}));
  EXPECT_EQ(watcher.Current(), State{});
}

TEST(GameWatcherTest, ChecksEveryIntervalWithoutBeingPoked) {
  Recorder recorder;
  Watcher watcher = recorder.Make(20);
  ASSERT_TRUE(watcher.Start());
  EXPECT_TRUE(recorder.WaitChecks(4));
  recorder.SetGame(Running({"a.exe"}));
  ASSERT_TRUE(recorder.WaitHeard(2));
  EXPECT_EQ(watcher.Current(), Running({"a.exe"}));
}

TEST(GameWatcherTest, NothingIsHeardAfterStopAndTheThreadEnds) {
  Recorder recorder;
  Watcher watcher = recorder.Make(1);
  ASSERT_TRUE(watcher.Start());
  ASSERT_TRUE(recorder.WaitHeard(1));
  // A game that starts and ends at every check: each check is news.
  std::atomic<bool> flip{false};
  std::thread flipper([&] {
    for (int i = 0; i < 200 && !flip; ++i) {
      recorder.SetGame(i % 2 ? Running({"a.exe"}) : State{});
      std::this_thread::sleep_for(1ms);
    }
  });
  ASSERT_TRUE(recorder.WaitHeard(3));
  watcher.Stop();
  size_t heardAtStop = recorder.heard().size();
  EXPECT_TRUE(watcher.WaitEnded(5000));
  std::this_thread::sleep_for(50ms);
  flip = true;
  flipper.join();
  EXPECT_EQ(recorder.heard().size(), heardAtStop);
  // Stop again and Poke after it do nothing.
  watcher.Stop();
  watcher.Poke();
}

// The watcher's object goes while its thread is in a slow check: the thread
// finishes on what it shares, tells nobody, and ends.
TEST(GameWatcherTest, DestroyedDuringACheckWithoutWaitingForIt) {
  // Shared with the check, which outlives the watcher's object.
  struct Slow {
    std::mutex gate;
    std::atomic<bool> inCheck{false}, heardLate{false}, returned{false};
    std::atomic<int> checks{0};
  };
  auto slow = std::make_shared<Slow>();
  std::unique_lock<std::mutex> closed(slow->gate);
  auto watcher = std::make_unique<Watcher>(
      [slow] {
        ++slow->checks;
        slow->inCheck = true;
        { std::lock_guard<std::mutex> wait(slow->gate); }  // held shut by the test
        slow->returned = true;
        return Running({"a.exe"});
      },
      [slow](const State&) { slow->heardLate = true; }, kLong);
  ASSERT_TRUE(watcher->Start());
  while (!slow->inCheck) std::this_thread::sleep_for(1ms);
  auto started = std::chrono::steady_clock::now();
  watcher.reset();  // returns at once although the check goes on
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  closed.unlock();
  while (!slow->returned) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(slow->heardLate);
  EXPECT_EQ(slow->checks, 1);
}

TEST(GameWatcherTest, ListenerMayStopTheWatch) {
  std::atomic<int> heard{0};
  Watcher* self = nullptr;
  Watcher watcher([] { return State{}; },
                  [&](const State&) {
                    ++heard;
                    self->Stop();
                  },
                  1);
  self = &watcher;
  ASSERT_TRUE(watcher.Start());
  EXPECT_TRUE(watcher.WaitEnded(5000));
  EXPECT_EQ(heard, 1);
}

// A check that throws gives no answer that time; the watch goes on.
TEST(GameWatcherTest, FailedCheckIsTriedAgain) {
  std::atomic<int> calls{0};
  Recorder recorder;
  Watcher watcher(
      [&] {
        if (++calls == 1) throw std::runtime_error("snapshot failed");
        return Running({"a.exe"});
      },
      [&](const State& s) { recorder.Heard(s); }, 5);
  ASSERT_TRUE(watcher.Start());
  ASSERT_TRUE(recorder.WaitHeard(1));
  EXPECT_EQ(recorder.heard().front(), Running({"a.exe"}));
}

TEST(GameWatcherTest, StoppedBeforeStartNeverRuns) {
  Recorder recorder;
  Watcher watcher = recorder.Make();
  watcher.Stop();
  EXPECT_FALSE(watcher.Start());
  EXPECT_TRUE(watcher.WaitEnded(0));
  EXPECT_EQ(recorder.checks(), 0);
}

}  // namespace
