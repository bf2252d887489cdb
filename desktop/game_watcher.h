// Keeps watch over whether the game runs: a thread of its own asks at start,
// whenever it is poked (after every package operation), and every few
// seconds, and tells a listener each time the answer changes. The asking
// itself is handed in (game_process.h gives the real one), so the watch
// works and is tested without Windows.
//
// Threads: the listener is called on the watcher's thread, never on the
// caller's; the main window's listener posts the news to its window.
// Start, Poke, Stop and Current never wait for a check: the interface
// thread may call them freely.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game_watcher {

// What one check found.
struct State {
  bool running = false;
  // The file names of the game's running programs, each once, in the order
  // they were found ("League of Legends.exe").
  std::vector<std::string> names;
  bool operator==(const State&) const = default;
};

using Check = std::function<State()>;
using Listener = std::function<void(const State&)>;

// How long the watcher waits between two checks when nobody pokes it, in
// milliseconds. (<chrono> is not included: its unit suffixes hold a sign
// that code page 936 lacks.)
inline constexpr unsigned kIntervalMs = 3000;

class Watcher {
 public:
  Watcher(Check check, Listener listener, unsigned intervalMs = kIntervalMs);
  // Stops the watch (see Stop); never waits for the thread.
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Starts the thread; its first check follows at once, and its result is
  // always reported, so the listener learns the state at start. False when
  // no thread could be started. A second call does nothing.
  bool Start();
  // Asks for a check soon (after an operation changed what the game might
  // hold). Returns at once; pokes made during a check give one more check.
  void Poke();
  // Ends the watch: when Stop returns, the listener is not called again.
  // It waits for nothing but a listener call already under way (which only
  // posts a message); a check under way finishes on the watcher's thread,
  // which then ends by itself and frees what it shares with this object.
  // Safe to call from the listener, and more than once.
  void Stop();

  // The state of the last check (not running before the first).
  State Current() const;
  // Tests and tools only: whether the thread has ended within `ms`.
  bool WaitEnded(unsigned ms) const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace game_watcher
