/*
 * Hands each reported step to one process-wide callback.
 */
#include "base/kill_points.h"

#include <atomic>

namespace kill_points {
namespace {
std::atomic<Observer> g_observer{nullptr};
}  // namespace

void Reached(std::string_view step) {
  // A single load, so a concurrent clear cannot come between test and call.
  if (Observer observer = g_observer.load(std::memory_order_acquire)) observer(step);
}

void SetObserver(Observer observer) { g_observer.store(observer, std::memory_order_release); }

}  // namespace kill_points
