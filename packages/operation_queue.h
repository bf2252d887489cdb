// One package operation at a time: imports, removals, pause, resume, repair
// and the move into the game data run one after another, in the order they
// were posted, on one worker thread. Posting never waits.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace operation_queue {

class Queue {
 public:
  Queue() = default;
  // Lets the running job finish, drops the waiting ones and ends the worker.
  ~Queue();
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  // Queues `job`; it runs after every job posted before it. `label` names it
  // for the player ("删除皮肤 a.zip") while it runs.
  void Post(std::string label, std::function<void()> job);

  // Whether a job is running or waiting.
  bool Busy() const;
  // The label of the job running now; empty when none runs.
  std::string RunningLabel() const;

  // Calls `notify` once no job runs or waits: at once on the calling thread
  // when the queue is idle already, otherwise on the worker right after the
  // last job. For the end of the program, which lets the jobs asked for
  // finish first; `notify` must not wait for anything.
  void NotifyWhenIdle(std::function<void()> notify);

  // Runs `job` on the calling thread when no job is running or waiting, and
  // then lets no queued job start any more; returns false without running it
  // otherwise (and still lets nothing start). For the last clean-up when the
  // program ends.
  bool RunLastIfIdle(const std::function<void()>& job);

  // Blocks until every job posted so far has finished. Tests and tools only:
  // the interface thread never waits on the worker.
  void WaitIdle();
  // WaitIdle for at most `ms`; true when the queue is idle. Only for the end
  // of the Windows session, when the process is ended right afterwards.
  bool WaitIdleFor(unsigned long ms);

 private:
  struct Job {
    std::string label;
    std::function<void()> run;
  };
  void WorkerMain();
  void NotifyIfIdleLocked(std::unique_lock<std::mutex>& hold);

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::string running_;                  // the running job's label
  bool runningJob_ = false;              // a job is being run
  bool closed_ = false;                  // the program is ending: start nothing more
  bool stopping_ = false;                // the queue is being destroyed
  std::vector<std::function<void()>> idleWaiters_;
  std::thread worker_;
};

// The program's own queue, made on first use and never destroyed: the
// worker may still be finishing a job while the process ends.
Queue& Program();

// The program's queue, as the operations use it.
inline void Post(std::string label, std::function<void()> job) { Program().Post(std::move(label), std::move(job)); }
inline bool RunLastIfIdle(const std::function<void()>& job) { return Program().RunLastIfIdle(job); }
inline void WaitIdle() { Program().WaitIdle(); }

}  // namespace operation_queue
