// How far a long operation has come, in the status panel ("正在导入 灵魂莲华.zip
// 45%"): a few times a second at most, each time posted to the window. Work
// on large files shows from the start; anything else only once it has run a
// moment, so that quick operations show nothing. The notice comes back when
// the report ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "packages/package_ui.h"

namespace progress_report {

// `done` of `total` units of one step (bytes of an archive, files...).
using StepFunction = std::function<void(uint64_t done, uint64_t total)>;

class Report {
 public:
  // `large`: the operation works through files of kLargeBytes or more.
  Report(packages::PackageUi& ui, std::string label, bool large = false);
  static constexpr uint64_t kLargeBytes = 4u << 20;
  // Ends the report: the notice comes back if anything was shown.
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Where the whole operation stands, 0 to 100.
  void Set(unsigned percent);
  // A function that reports one step as the share [from, to) of the whole.
  StepFunction Step(unsigned from, unsigned to);
  // A text in place of the percentage ("3/10").
  void SetText(const std::string& detail);

 private:
  void Show(const std::string& detail);

  packages::PackageUi& ui_;
  std::string label_;
  DWORD started_ = 0;
  DWORD lastShown_ = 0;
  std::string lastDetail_;
  bool shown_ = false;
  bool large_ = false;
};

}  // namespace progress_report
