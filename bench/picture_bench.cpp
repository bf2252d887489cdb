// Package pictures: what the player waits for.
//
// 1. A package of about 20 MB whose best picture is a 2048 × 2048 BC3
//    texture (with its mip chain): the first thumbnail, read from the
//    package and kept in the cache, and a cached one, in this process (the
//    worker's whole question) and in the real program (from the end of the
//    mouse's rest to the picture drawn in the popup); goals: first under
//    150 ms, cached under 15 ms. The decode is set beside inflating the same
//    entry alone, and the ratio printed.
// 2. The real program's working set while the preview window steps through
//    a package of 4096 × 4096 textures: its peak working set afterwards
//    less its working set before the window opened (an upper bound of what
//    the window added: the peak may be the start's); goal under 48 MB.
// 3. A list of 1,000 packages scrolled by the wheel with the mouse over it
//    for some seconds, resting now and then so that thumbnails are read
//    meanwhile: the longest time the window left a message unanswered;
//    goal under 50 ms. Beside it the same scrolling with the mouse away
//    from the list (no hover): the list's own cost on this machine.
//
// Budgets are printed, never asserted.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include "unzip.h"
}

#include "app/command_ids.h"
#include "app/picture_hover.h"
#include "app/preview_window.h"
#include "bench/bench_clock.h"
#include "packages/package_pictures.h"
#include "packages/thumbnail_cache.h"
#include "tests/driver/program_driver.h"
#include "tests/packages/picture_fixture.h"
#include "tests/packages/zip_maker.h"
#include "tests/support/files.h"

namespace {

constexpr char kSandboxParent[] = "C:\\mumian-bench";
constexpr char kTexture[] = "DATA/Characters/Ahri/Skins/Skin05/Ahri_Skin05_TX_CM.dds";
constexpr uint32_t kThumbnailSide = 256;
constexpr int kRuns = 5;

double Ms() { return 1000.0 * bench::NowSeconds(); }

void Fail(const char* what) {
  std::printf("picture: %s\n", what);
  std::fflush(stdout);
  ExitProcess(1);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Content that deflates about as well as a package's meshes and animations.
std::string Filler(std::mt19937& random, size_t size) {
  std::string out(size, '\0');
  size_t at = 0;
  while (at < size) {
    size_t run = std::min<size_t>(size - at, 64 + random() % 512);
    if (random() % 3 == 0) {
      std::fill(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + run),
                static_cast<char>(random()));
    } else {
      for (size_t i = 0; i < run; ++i) out[at + i] = static_cast<char>(random());
    }
    at += run;
  }
  return out;
}

// About 20 MB: the texture, then meshes and other files of the champion.
std::vector<test_packages::ZipEntry> TwentyMegabytePackage() {
  std::mt19937 random(7);
  std::vector<test_packages::ZipEntry> entries;
  entries.push_back({kTexture, test_pictures::DdsBc3(2048, 2048, true, 5)});
  for (int i = 0; i < 40; ++i) {
    entries.push_back({"DATA/Characters/Ahri/Skins/Skin05/part" + std::to_string(i) + ".skn", Filler(random, 750000)});
  }
  return entries;
}

uint64_t FileSize(const std::string& path) { return test_support::ReadBytes(path).size(); }

// The entry inflated to its end with a bare minizip loop.
double InflateAlone(const std::string& package, const char* entry) {
  double start = Ms();
  unzFile zip = unzOpen64(package.c_str());
  if (!zip || unzLocateFile(zip, entry, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) Fail("no entry to inflate");
  std::vector<char> buffer(1 << 16);
  while (unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size())) > 0) {
  }
  unzCloseCurrentFile(zip);
  unzClose(zip);
  return Ms() - start;
}

// The worker's whole question for a thumbnail, as picture_worker runs it.
double Thumbnail(const std::string& package, const std::string& cacheFolder) {
  double start = Ms();
  std::optional<thumbnail_cache::PackageFile> file = thumbnail_cache::Describe(package);
  if (!file) Fail("no package");
  const thumbnail_cache_index::Key key = thumbnail_cache::KeyOf(*file, kThumbnailSide);
  if (!thumbnail_cache::Read(cacheFolder, key)) {
    package_pictures::Thumbnail made = package_pictures::MakeThumbnail(package, kThumbnailSide);
    if (made.status != package_pictures::Status::kPicture || made.image.entryName != kTexture) {
      Fail("the texture was not the thumbnail");
    }
    thumbnail_cache_index::Thumbnail kept{made.image.width, made.image.height, made.image.sourceWidth,
                                          made.image.sourceHeight, std::move(made.image.bgra)};
    thumbnail_cache::Write(cacheFolder, key, kept);
  }
  return Ms() - start;
}

void Exit(driver::Program& program) {
  program.Command(cmd::kExit);
  if (!program.WaitExit(15000)) program.Kill();
}

// The popup's own measure, from the end of the rest to the picture drawn;
// 0 when it did not show within `ms`.
double HoverMs(driver::Program& program, int row, DWORD ms = 20000) {
  program.MouseAway();
  HWND popup = nullptr;
  driver::WaitFor([&] { return !(popup = program.WaitWindow(picture_hover::kClassName, 0)); }, 5000);
  program.MouseOverList(program.ListRowPoint(row));
  HANDLE shown = nullptr;
  driver::WaitFor(
      [&] {
        popup = program.WaitWindow(picture_hover::kClassName, 0);
        shown = popup ? GetPropA(popup, picture_hover::kShownProperty) : nullptr;
        return shown != nullptr;
      },
      ms);
  return shown ? static_cast<double>(reinterpret_cast<INT_PTR>(shown) - 1) / 1000.0 : 0;
}

// 1.
void MeasureThumbnail() {
  driver::Sandbox sandbox(kSandboxParent);
  sandbox.LayOutGame();
  sandbox.ConfigureProgram();
  const std::string package = sandbox.GamePath("Game\\Skins\\阿狸-二十兆.zip");
  if (!test_packages::MakeZip(package, TwentyMegabytePackage())) Fail("the package could not be made");
  const std::string cache = sandbox.ProgramPath("Config\\预览缓存");

  std::vector<double> first, cached, inflate, preview;
  for (int i = 0; i < kRuns; ++i) {
    test_support::RemoveTree(cache);
    inflate.push_back(InflateAlone(package, kTexture));
    first.push_back(Thumbnail(package, cache));
    cached.push_back(Thumbnail(package, cache));
    double start = Ms();
    std::optional<std::vector<package_pictures::Picture>> pictures = package_pictures::List(package);
    if (!pictures || pictures->empty() || !package_pictures::Decode(package, pictures->front(), 1024)) {
      Fail("no preview picture");
    }
    preview.push_back(Ms() - start);
  }
  const double firstMs = Median(first), cachedMs = Median(cached), inflateMs = Median(inflate);
  std::printf("picture: %.1f MB package, 2048 x 2048 BC3 texture with mips (median of %d): first thumbnail %.1f ms "
              "(goal < 150 ms: %s), cached %.2f ms (goal < 15 ms: %s); inflating the texture alone %.1f ms, "
              "thumbnail/inflate ratio %.2f; preview picture at 1024 %.1f ms\n",
              static_cast<double>(FileSize(package)) / 1048576.0, kRuns, firstMs, Verdict(firstMs < 150), cachedMs,
              Verdict(cachedMs < 15), inflateMs, firstMs / inflateMs, Median(preview));
  std::fflush(stdout);

  // The same in the real program: from the end of the rest to the picture.
  driver::Program program(sandbox);
  if (!program.Start() || !program.WaitReady(30000)) Fail("the program did not become usable");
  std::vector<double> hoverFirst, hoverCached;
  for (int i = 0; i < kRuns; ++i) {
    test_support::RemoveTree(cache);
    hoverFirst.push_back(HoverMs(program, 0));
    hoverCached.push_back(HoverMs(program, 0));
  }
  program.MouseAway();
  Exit(program);
  const double firstInProgram = Median(hoverFirst), cachedInProgram = Median(hoverCached);
  std::printf("picture: in the program, rest to picture drawn (median of %d): first %.1f ms (goal < 150 ms: %s), "
              "cached %.1f ms (goal < 15 ms: %s); slowest %.1f and %.1f ms\n",
              kRuns, firstInProgram, Verdict(firstInProgram > 0 && firstInProgram < 150), cachedInProgram,
              Verdict(cachedInProgram > 0 && cachedInProgram < 15),
              *std::max_element(hoverFirst.begin(), hoverFirst.end()),
              *std::max_element(hoverCached.begin(), hoverCached.end()));
  std::fflush(stdout);
}

SIZE_T WorkingSet(HANDLE process, bool peak) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
  return peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

// 2.
void MeasurePreviewMemory() {
  driver::Sandbox sandbox(kSandboxParent);
  sandbox.LayOutGame();
  sandbox.ConfigureProgram();
  std::vector<test_packages::ZipEntry> entries;
  for (int i = 0; i < 3; ++i) {
    entries.push_back({"DATA/Characters/Ahri/Skins/Skin0" + std::to_string(i) + "/Ahri_TX_CM.dds",
                       test_pictures::DdsBc3(4096, 4096, i != 1, 11 + i)});
  }
  if (!test_packages::MakeZip(sandbox.GamePath("Game\\Skins\\大纹理.zip"), entries)) Fail("no package");
  entries.clear();
  driver::Program program(sandbox);
  if (!program.Start() || !program.WaitReady(30000)) Fail("the program did not become usable");
  Sleep(1000);
  const SIZE_T before = WorkingSet(program.Process(), false);
  if (!program.SelectRow(0)) Fail("no row");
  double start = Ms();
  program.Command(cmd::kPreview);
  HWND preview = program.WaitWindow(preview_window::kClassName, 20000);
  if (!preview) Fail("no preview window");
  auto entryName = [&] {
    char text[512] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(GetDlgItem(preview, preview_window::kEntryNameId), WM_GETTEXT, sizeof text,
                        reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
    return std::string(text);
  };
  std::string shown;
  std::vector<double> steps;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      start = Ms();
      PostMessageA(preview, WM_KEYDOWN, VK_RIGHT, 0);
    }
    if (!driver::WaitFor(
            [&] {
              std::string now = entryName();
              return now != shown && now.find(".dds") != std::string::npos;
            },
            30000)) {
      Fail("the preview did not show the next texture");
    }
    steps.push_back(Ms() - start);
    shown = entryName();
  }
  const SIZE_T peak = WorkingSet(program.Process(), true);
  PostMessageA(preview, WM_KEYDOWN, VK_ESCAPE, 0);
  Exit(program);
  const double added = static_cast<double>(peak > before ? peak - before : 0) / 1048576.0;
  std::printf("picture: preview of three 4096 x 4096 BC3 textures (two with mips, one without): shown after %.0f, "
              "%.0f, %.0f ms; peak working set %.1f MB against %.1f MB before the window, added at most %.1f MB "
              "(goal < 48 MB: %s)\n",
              steps[0], steps[1], steps[2], static_cast<double>(peak) / 1048576.0,
              static_cast<double>(before) / 1048576.0, added, Verdict(added < 48));
  std::fflush(stdout);
}

struct ScrollFigures {
  double longest = 0;  // ms
  int slow = 0;        // asks answered after more than 50 ms
  int asks = 0;
  int thumbnails = 0;  // shown at the rests
};

// Bursts of wheel turns over the list, each followed by a rest long enough
// for the hover to ask for the thumbnail under the mouse (when the mouse is
// over the list), while another thread asks the window every few ms.
ScrollFigures Scroll(driver::Program& program, bool mouseOver) {
  HWND window = program.MainWindow();
  HWND list = program.List();
  // A row in view: the list may have been scrolled before.
  POINT over = program.ListRowPoint(program.TopRow() + 3);
  if (mouseOver) {
    program.MouseOverList(over);
  } else {
    program.MouseAway();
  }
  POINT screen = over;
  ClientToScreen(list, &screen);
  ScrollFigures f;
  std::atomic<bool> done{false};
  std::atomic<long> longestUs{0};
  std::atomic<int> asks{0}, slow{0};
  std::thread probe([&] {
    while (!done) {
      double asked = Ms();
      DWORD_PTR ignored = 0;
      SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
      long us = static_cast<long>((Ms() - asked) * 1000);
      if (us > longestUs) longestUs = us;
      if (us > 50000) ++slow;
      ++asks;
      Sleep(5);
    }
  });
  for (int burst = 0; burst < 12; ++burst) {
    for (int turn = 0; turn < 8; ++turn) {
      PostMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, burst % 4 == 3 ? WHEEL_DELTA : -WHEEL_DELTA),
                   MAKELPARAM(screen.x, screen.y));
      Sleep(30);
    }
    // The turns handled (the window answers once its queue is through
    // them), then the rest.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    Sleep(picture_hover::kRestMs + 300);
    HWND popup = program.WaitWindow(picture_hover::kClassName, 0);
    if (popup && GetPropA(popup, picture_hover::kShownProperty)) ++f.thumbnails;
  }
  done = true;
  probe.join();
  program.MouseAway();
  f.longest = static_cast<double>(longestUs.load()) / 1000.0;
  f.asks = asks;
  f.slow = slow;
  return f;
}

// 3.
void MeasureScrolling(int count = 1000) {
  driver::Sandbox sandbox(kSandboxParent);
  sandbox.LayOutGame();
  sandbox.ConfigureProgram();
  const std::string texture = test_pictures::DdsBc3(512, 512, true, 3);
  for (int i = 0; i < count; ++i) {
    const std::string name = "皮肤包-" + std::to_string(1000 + i) + ".zip";
    if (!test_packages::MakeZip(sandbox.GamePath("Game\\Skins\\" + name), {{kTexture, texture}})) {
      Fail("a package could not be made");
    }
  }
  driver::Program program(sandbox);
  if (!program.Start() || !program.WaitReady(60000)) Fail("the program did not become usable");
  // The same scrolling with the mouse elsewhere first: what the list's own
  // scrolling costs on this machine, without a hover.
  const ScrollFigures away = Scroll(program, false);
  const ScrollFigures over = Scroll(program, true);
  Exit(program);
  std::printf("picture: %d packages scrolled by the wheel (12 bursts, each followed by a rest): with the mouse over "
              "the list (%d thumbnails shown at the rests) the window's longest unanswered ask %.1f ms, %d of %d asks "
              "over 50 ms (goal < 50 ms: %s); the same scrolling with the mouse away %.1f ms, %d of %d over 50 ms\n",
              count, over.thumbnails, over.longest, over.slow, over.asks, Verdict(over.longest < 50), away.longest,
              away.slow, away.asks);
  std::fflush(stdout);
}

}  // namespace

int main() {
  test_support::MakeFolders(kSandboxParent);
  MeasureThumbnail();
  MeasurePreviewMemory();
  MeasureScrolling();
  test_support::RemoveTree(kSandboxParent);
  return 0;
}
