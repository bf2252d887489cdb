// One operation at a time, first in first out, and posting never waits.
#include "packages/operation_queue.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

TEST(OperationQueue, RunsJobsOneAtATimeInOrder) {
  std::mutex lock;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 20; ++i) {
    operation_queue::Post([&, i] {
      if (running.fetch_add(1) != 0) overlapped = true;
      Sleep(2);
      {
        std::lock_guard<std::mutex> hold(lock);
        order.push_back(i);
      }
      running.fetch_sub(1);
    });
  }
  operation_queue::WaitIdle();
  EXPECT_FALSE(overlapped);
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}

TEST(OperationQueue, PostingWhileAJobRunsDoesNotWait) {
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> secondRan{false};
  operation_queue::Post([&] { WaitForSingleObject(release, 10000); });
  DWORD start = GetTickCount();
  operation_queue::Post([&] { secondRan = true; });
  EXPECT_LT(GetTickCount() - start, 500u);
  Sleep(50);
  EXPECT_FALSE(secondRan);  // waits its turn
  SetEvent(release);
  operation_queue::WaitIdle();
  EXPECT_TRUE(secondRan);
  CloseHandle(release);
}

TEST(OperationQueue, LastJobRunsOnlyWhenIdleAndClosesTheQueue) {
  bool ran = false;
  EXPECT_TRUE(operation_queue::RunLastIfIdle([&] { ran = true; }));
  EXPECT_TRUE(ran);
  std::atomic<bool> later{false};
  operation_queue::Post([&] { later = true; });
  Sleep(100);
  EXPECT_FALSE(later);
}

TEST(OperationQueue, LastJobIsSkippedWhileAnOperationRuns) {
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> queued{false};
  operation_queue::Post([&] {
    SetEvent(started);
    WaitForSingleObject(release, 10000);
  });
  operation_queue::Post([&] { queued = true; });
  ASSERT_EQ(WaitForSingleObject(started, 5000), WAIT_OBJECT_0);
  bool ran = false;
  EXPECT_FALSE(operation_queue::RunLastIfIdle([&] { ran = true; }));
  EXPECT_FALSE(ran);
  SetEvent(release);
  Sleep(100);
  EXPECT_FALSE(queued);  // nothing starts once the program is ending
  CloseHandle(release);
  CloseHandle(started);
}

}  // namespace
