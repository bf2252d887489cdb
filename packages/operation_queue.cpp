#include "packages/operation_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace operation_queue {
namespace {

struct Queue {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::function<void()>> jobs;
  bool running = false;  // a job is being run
  bool closed = false;   // the program is ending: start nothing more
  bool started = false;  // the worker thread exists
};

Queue& TheQueue() {
  // Never destroyed: the detached worker may still hold it while the
  // process ends.
  static Queue* queue = new Queue;
  return *queue;
}

void WorkerMain() {
  Queue& q = TheQueue();
  std::unique_lock<std::mutex> hold(q.lock);
  for (;;) {
    q.changed.wait(hold, [&] { return !q.jobs.empty() && !q.closed; });
    std::function<void()> job = std::move(q.jobs.front());
    q.jobs.pop_front();
    q.running = true;
    hold.unlock();
    job();
    hold.lock();
    q.running = false;
    q.changed.notify_all();
  }
}

}  // namespace

void Post(std::function<void()> job) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> hold(q.lock);
  q.jobs.push_back(std::move(job));
  if (!q.started) {
    q.started = true;
    std::thread(WorkerMain).detach();
  }
  q.changed.notify_all();
}

bool RunLastIfIdle(const std::function<void()>& job) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> hold(q.lock);
  if (q.running || !q.jobs.empty()) {
    q.closed = true;
    return false;
  }
  q.closed = true;
  job();
  return true;
}

void WaitIdle() {
  Queue& q = TheQueue();
  std::unique_lock<std::mutex> hold(q.lock);
  q.changed.wait(hold, [&] { return !q.running && (q.jobs.empty() || q.closed); });
}

}  // namespace operation_queue
