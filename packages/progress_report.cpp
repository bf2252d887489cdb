/*
 * Turns percentages, step shares and plain texts into status lines; all pass through Show, which
 * drops repeats and limits the rate.
 */
#include "packages/progress_report.h"

#include <algorithm>

namespace progress_report {
namespace {

// Shorter operations show no report at all; longer ones update this often.
constexpr DWORD kFirstAfterMs = 300;
constexpr DWORD kEveryMs = 150;

}  // namespace

Report::Report(packages::PackageUi& ui, std::string label, bool large)
    : ui_(ui), label_(std::move(label)), large_(large) {
  started_ = GetTickCount();
}

Report::~Report() {
  if (shown_) ui_.ClearStatus();
}

void Report::Set(unsigned percent) { Show(std::to_string(std::min(percent, 100u)) + "%"); }

// The function keeps `this`, so it must not outlive the report.
StepFunction Report::Step(unsigned from, unsigned to) {
  return [this, from, to](uint64_t done, uint64_t total) {
    // 3 of 4 units in 20 to 60 add 30, giving 50%; a zero total adds nothing.
    uint64_t share = total == 0 ? 0 : std::min(done, total) * (to - from) / total;
    Set(from + static_cast<unsigned>(share));
  };
}

void Report::SetText(const std::string& detail) { Show(detail); }

void Report::Show(const std::string& detail) {
  DWORD now = GetTickCount();
  if ((!large_ && now - started_ < kFirstAfterMs) || detail == lastDetail_) return;
  // Text arriving sooner is dropped, not queued.
  if (shown_ && now - lastShown_ < kEveryMs) return;
  ui_.ShowStatus(label_ + " " + detail);
  lastShown_ = now;
  lastDetail_ = detail;
  shown_ = true;
}

}  // namespace progress_report
