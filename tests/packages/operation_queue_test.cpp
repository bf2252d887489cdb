// One operation at a time, first in first out, posting never waits, and the
// end of the program lets the jobs asked for finish. Each test has a queue
// of its own, so no test depends on what another left behind.
#include "packages/operation_queue.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

using operation_queue::Queue;

// An event the test sets to let a blocked job go on.
class Gate {
 public:
  Gate() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Gate() { CloseHandle(event_); }
  void Open() { SetEvent(event_); }
  bool Wait(DWORD ms = 10000) { return WaitForSingleObject(event_, ms) == WAIT_OBJECT_0; }

 private:
  HANDLE event_;
};

TEST(OperationQueue, RunsJobsOneAtATimeInOrder) {
  Queue queue;
  std::mutex lock;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 20; ++i) {
    queue.Post("job", [&, i] {
      if (running.fetch_add(1) != 0) overlapped = true;
      Sleep(2);
      {
        std::lock_guard<std::mutex> hold(lock);
        order.push_back(i);
      }
      running.fetch_sub(1);
    });
  }
  queue.WaitIdle();
  EXPECT_FALSE(overlapped);
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

TEST(OperationQueue, PostingWhileAJobRunsDoesNotWaitAndTheLabelNamesTheRunningJob) {
  Queue queue;
  Gate release, started;
  std::atomic<bool> secondRan{false};
  queue.Post("移至DATA a.zip", [&] {
    started.Open();
    release.Wait();
  });
  ASSERT_TRUE(started.Wait());
  DWORD start = GetTickCount();
  queue.Post("删除皮肤 b.zip", [&] { secondRan = true; });
  EXPECT_LT(GetTickCount() - start, 500u);
  EXPECT_EQ(queue.RunningLabel(), "移至DATA a.zip");
  EXPECT_TRUE(queue.Busy());
  Sleep(50);
  EXPECT_FALSE(secondRan);  // waits its turn
  release.Open();
  queue.WaitIdle();
  EXPECT_TRUE(secondRan);
  EXPECT_FALSE(queue.Busy());
  EXPECT_EQ(queue.RunningLabel(), "");
}

TEST(OperationQueue, LastJobRunsOnlyWhenIdleAndClosesTheQueue) {
  Queue queue;
  bool ran = false;
  EXPECT_TRUE(queue.RunLastIfIdle([&] { ran = true; }));
  EXPECT_TRUE(ran);
  std::atomic<bool> later{false};
  queue.Post("job", [&] { later = true; });
  Sleep(100);
  EXPECT_FALSE(later);
  EXPECT_FALSE(queue.Busy());  // nothing will run: the program is ending
}

TEST(OperationQueue, LastJobIsSkippedWhileAnOperationRuns) {
  Queue queue;
  Gate release, started;
  std::atomic<bool> queued{false};
  queue.Post("job", [&] {
    started.Open();
    release.Wait();
  });
  queue.Post("job", [&] { queued = true; });
  ASSERT_TRUE(started.Wait());
  bool ran = false;
  EXPECT_FALSE(queue.RunLastIfIdle([&] { ran = true; }));
  EXPECT_FALSE(ran);
  release.Open();
  queue.WaitIdle();
  EXPECT_FALSE(queued);  // nothing starts once the program is ending
}

// The end of the program waits for the jobs asked for: the notice comes only
// after the last of them, and at once when nothing runs.
TEST(OperationQueue, IdleNoticeComesAfterTheLastJob) {
  Queue queue;
  std::atomic<bool> noticedAtOnce{false};
  queue.NotifyWhenIdle([&] { noticedAtOnce = true; });
  EXPECT_TRUE(noticedAtOnce);

  Gate release, started, noticed;
  std::atomic<int> done{0};
  std::atomic<int> doneWhenNoticed{-1};
  queue.Post("job", [&] {
    started.Open();
    release.Wait();
    ++done;
  });
  queue.Post("job", [&] { ++done; });
  ASSERT_TRUE(started.Wait());
  queue.NotifyWhenIdle([&] {
    doneWhenNoticed = done.load();
    noticed.Open();
  });
  Sleep(50);
  EXPECT_EQ(doneWhenNoticed, -1);
  release.Open();
  ASSERT_TRUE(noticed.Wait());
  EXPECT_EQ(doneWhenNoticed, 2);
}

}  // namespace
