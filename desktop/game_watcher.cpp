#include "desktop/game_watcher.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace game_watcher {

// What the watcher's thread and the Watcher object share. The thread holds
// its own reference, so that a Watcher destroyed during a check leaves the
// thread nothing freed under it.
struct Watcher::Shared {
  Check check;
  Listener listener;
  std::chrono::milliseconds interval{kIntervalMs};

  // Guards the flags and the state; held only for a moment, never during a
  // check or a listener call.
  mutable std::mutex lock;
  std::condition_variable wake;
  bool started = false;
  bool stopped = false;
  bool poked = false;
  bool ended = false;
  State current;
  mutable std::condition_variable endedSignal;

  // Held around every listener call and by Stop, so that no call begins
  // after Stop has returned. Recursive: the listener may call Stop.
  std::recursive_mutex listening;

  static void Run(std::shared_ptr<Shared> self);
};

void Watcher::Shared::Run(std::shared_ptr<Shared> self) {
  bool reported = false;
  for (;;) {
    State found;
    bool checked = true;
    try {
      found = self->check();
    } catch (...) {
      checked = false;  // no answer this time; the next check tries again
    }
    if (checked) {
      std::lock_guard<std::recursive_mutex> listening(self->listening);
      bool changed;
      {
        std::lock_guard<std::mutex> hold(self->lock);
        if (self->stopped) break;
        changed = !reported || !(found == self->current);
        self->current = found;
      }
      if (changed) {
        reported = true;
        try {
          self->listener(found);
        } catch (...) {
          // No exception leaves the thread; the next change is told again.
        }
      }
    }
    std::unique_lock<std::mutex> hold(self->lock);
    self->wake.wait_for(hold, self->interval, [&] { return self->stopped || self->poked; });
    if (self->stopped) break;
    self->poked = false;
  }
  std::lock_guard<std::mutex> hold(self->lock);
  self->ended = true;
  self->endedSignal.notify_all();
}

Watcher::Watcher(Check check, Listener listener, unsigned intervalMs)
    : shared_(std::make_shared<Shared>()) {
  shared_->check = std::move(check);
  shared_->listener = std::move(listener);
  shared_->interval = std::chrono::milliseconds(intervalMs);
}

Watcher::~Watcher() { Stop(); }

bool Watcher::Start() {
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (shared_->started || shared_->stopped) return shared_->started;
    shared_->started = true;
  }
  try {
    std::thread(&Shared::Run, shared_).detach();
  } catch (...) {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->started = false;
    return false;
  }
  return true;
}

void Watcher::Poke() {
  std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->poked = true;
  shared_->wake.notify_all();
}

void Watcher::Stop() {
  std::lock_guard<std::recursive_mutex> listening(shared_->listening);
  std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->stopped = true;
  if (!shared_->started) shared_->ended = true;
  shared_->wake.notify_all();
  shared_->endedSignal.notify_all();
}

State Watcher::Current() const {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->current;
}

bool Watcher::WaitEnded(unsigned ms) const {
  std::unique_lock<std::mutex> hold(shared_->lock);
  return shared_->endedSignal.wait_for(hold, std::chrono::milliseconds(ms), [&] { return shared_->ended; });
}

}  // namespace game_watcher
