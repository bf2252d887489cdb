/*
 * Runs posted jobs in order on one worker thread, started by the first post. A single mutex guards
 * all state, and one condition variable wakes both the worker and threads waiting for idle. Once
 * closed, the queue counts as idle even with jobs left: with one running and two waiting, it is
 * idle when the first ends.
 */
#include "packages/operation_queue.h"

#include <vector>

namespace operation_queue {

Queue::~Queue() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    jobs_.clear();
  }
  changed_.notify_all();
  // Joined with the lock released, since the worker must take it to see stopping_.
  if (worker_.joinable()) worker_.join();
}

void Queue::WorkerMain() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [&] { return stopping_ || (!jobs_.empty() && !closed_); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set before unlocking, so a job already off the deque still counts as busy.
    runningJob_ = true;
    running_ = job.label;
    hold.unlock();
    job.run();
    hold.lock();
    runningJob_ = false;
    running_.clear();
    changed_.notify_all();
    NotifyIfIdleLocked(hold);
  }
}

void Queue::NotifyIfIdleLocked(std::unique_lock<std::mutex>& hold) {
  if (runningJob_ || (!jobs_.empty() && !closed_) || idleWaiters_.empty()) return;
  std::vector<std::function<void()>> waiters;
  waiters.swap(idleWaiters_);
  // Callbacks run unlocked, so they may call the queue themselves.
  hold.unlock();
  for (auto& notify : waiters) notify();
  hold.lock();
}

void Queue::Post(std::string label, std::function<void()> job) {
  std::lock_guard<std::mutex> hold(lock_);
  jobs_.push_back(Job{std::move(label), std::move(job)});
  if (!worker_.joinable()) worker_ = std::thread(&Queue::WorkerMain, this);
  // Waking just one thread might pick an idle waiter and leave the job unstarted.
  changed_.notify_all();
}

bool Queue::Busy() const {
  std::lock_guard<std::mutex> hold(lock_);
  return runningJob_ || (!jobs_.empty() && !closed_);
}

std::string Queue::RunningLabel() const {
  std::lock_guard<std::mutex> hold(lock_);
  return running_;
}

void Queue::NotifyWhenIdle(std::function<void()> notify) {
  std::unique_lock<std::mutex> hold(lock_);
  if (runningJob_ || (!jobs_.empty() && !closed_)) {
    idleWaiters_.push_back(std::move(notify));
    return;
  }
  hold.unlock();
  notify();
}

bool Queue::RunLastIfIdle(const std::function<void()>& job) {
  std::lock_guard<std::mutex> hold(lock_);
  closed_ = true;
  if (runningJob_ || !jobs_.empty()) return false;
  // Runs under the lock, so the job must not call this queue.
  job();
  return true;
}

void Queue::WaitIdle() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return !runningJob_ && (jobs_.empty() || closed_); });
}

bool Queue::WaitIdleFor(unsigned long ms) {
  std::unique_lock<std::mutex> hold(lock_);
  return changed_.wait_for(hold, std::chrono::milliseconds(ms),
                           [&] { return !runningJob_ && (jobs_.empty() || closed_); });
}

Queue& Program() {
  // Never destroyed: the worker may still hold it while the process ends.
  static Queue* queue = new Queue;
  return *queue;
}

}  // namespace operation_queue
