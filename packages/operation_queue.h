// One package operation at a time: imports, removals, pause, resume, repair
// and the move into the game data run one after another, in the order they
// were posted, on one worker thread. Posting never waits.
#pragma once

#include <functional>

namespace operation_queue {

// Queues `job`; it runs after every job posted before it.
void Post(std::function<void()> job);

// Runs `job` on the calling thread when no job is running or waiting, and
// then lets no queued job start any more; returns false without running it
// otherwise. For the last clean-up when the program ends.
bool RunLastIfIdle(const std::function<void()>& job);

// Blocks until every job posted so far has finished. Tests and tools only:
// the interface thread never waits on the worker.
void WaitIdle();

}  // namespace operation_queue
