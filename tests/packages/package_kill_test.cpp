// A process killed at any moment of an import, a removal, "全部删除",
// "移至DATA", "恢复英雄数据" or a run of the jobs kept for after the game leaves a whole mount list that names no missing archive, every
// package in the Skins folder whole, and every file of Game\DATA either as it
// was or as a package has it, never half written.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "base/game_paths.h"
#include "base/kill_points.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "packages/batch_import.h"
#include "packages/champion_backup.h"
#include "packages/drop_text.h"
#include "packages/game_changes.h"
#include "packages/game_files_watch.h"
#include "packages/hero_names.h"
#include "packages/move_to_data.h"
#include "packages/operation_queue.h"
#include "packages/package_commands.h"
#include "packages/package_import.h"
#include "packages/pending_jobs.h"
#include "packages/skin_removal.h"
#include "tests/packages/package_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/named_case.h"

namespace {

using test_support::ReadBytes;

const char* const kHeroes[] = {"Ahri", "Aatrox", "Zed", "Vi", "Jinx"};
constexpr int kPackages = 5;

std::string PackageFile(const std::string& downloads, int i) {
  return downloads + "\\包" + std::to_string(i) + ".zip";
}

// Paths below Game\DATA as the game finds them: Windows folds ASCII case in
// names. A champion's folder may come back under the spelling the program
// keeps its backups by ("zed" for the game's "Zed"), and the game reads it
// all the same.
struct FoldedLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(text::FoldAscii(x)) < static_cast<unsigned char>(text::FoldAscii(y));
    });
  }
};
using AllowedFiles = std::map<std::string, std::set<std::string>, FoldedLess>;

std::string ReadyEventName(DWORD pid) { return "mumian-kill-test-ready-" + std::to_string(pid); }
// Released by the churning child after each operation it has finished.
std::string DoneSemaphoreName(DWORD pid) { return "mumian-kill-test-done-" + std::to_string(pid); }

// Child mode: imports and removes packages in a loop until it is killed.
int RunChurn(const std::string& program, const std::string& game, const std::string& downloads, unsigned seed) {
  paths::SetProgramFolder(program);
  paths::SetGameFolder(game);
  test_packages::FakeUi ui;
  std::mt19937 random(seed);
  // Tells the parent that the process has started: kills count from here.
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ReadyEventName(GetCurrentProcessId()).c_str());
  if (ready) SetEvent(ready);
  HANDLE done = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, DoneSemaphoreName(GetCurrentProcessId()).c_str());
  for (;; ReleaseSemaphore(done, 1, nullptr)) {
    int choice = static_cast<int>(random() % 12);
    int i = static_cast<int>(random() % kPackages);
    auto listed = game_paths::ListedPackages(game);
    if (choice < 3) {
      package_import::HandleDrop(ui, PackageFile(downloads, i));
    } else if (choice < 5) {
      int j = (i + 1) % kPackages;
      package_import::HandleDrop(ui, drop_text::FromPaths({PackageFile(downloads, i), PackageFile(downloads, j)}));
    } else if (choice < 7) {
      if (!listed.empty()) skin_removal::RemoveOne(ui, listed[random() % listed.size()]);
    } else if (choice < 8) {
      skin_removal::RemoveAll(ui);
    } else if (choice < 10) {
      if (!listed.empty()) move_to_data::Run(ui, listed[random() % listed.size()]);
    } else if (choice < 11) {
      // "恢复英雄数据": a kept backup back into the game, the game's folder aside.
      auto backups = champion_backup::List();
      if (!backups.empty()) champion_backup::Restore(game, backups[random() % backups.size()]);
    } else if (!listed.empty()) {
      // Jobs kept for after the game, run as they are once it has ended.
      pending_jobs::Add(game, random() % 2 ? pending_jobs::Kind::kRemove : pending_jobs::Kind::kMoveToData,
                        {listed[random() % listed.size()]});
      pending_jobs::Operations operations;
      operations.remove = [](packages::PackageUi& u, std::string_view p) { return skin_removal::RemoveOne(u, p); };
      operations.removeAll = [](packages::PackageUi& u, const std::vector<std::string>& p) {
        return skin_removal::RemoveAll(u, p);
      };
      operations.moveToData = [](packages::PackageUi& u, std::string_view p) { return move_to_data::Run(u, p); };
      pending_jobs::Run(ui, game, operations);
    }
  }
}

class PackageKillTest : public test_packages::PackageTest {
 protected:
  void SetUp() override {
    downloads_ = Outside("下载");
    std::mt19937 random(7);
    for (int i = 0; i < kPackages; ++i) {
      // Incompressible bytes under a name that unpacking skips: the package
      // is large to copy yet quick to unpack, so that kills often land while
      // it is being copied into the Skins folder.
      std::string payload(8000000 + i * 500000, '\0');
      for (size_t at = 0; at + 4 <= payload.size(); at += 4) {
        uint32_t word = static_cast<uint32_t>(random());
        memcpy(&payload[at], &word, 4);
      }
      // Stored, so that unpacking it is quick and a move into DATA copies a
      // large file that kills often land in.
      const std::string root = i % 2 ? "DATA" : "Game/DATA";
      auto entries = test_packages::PackageEntries(root, kHeroes[i]);
      entries.push_back({root + "/payload.bin", payload, false});
      std::string path = MakePackage("包" + std::to_string(i) + ".zip", entries);
      sources_["包" + std::to_string(i) + ".zip"] = ReadBytes(path);
      // What a move into DATA may leave at each place below Game\DATA.
      for (const auto& e : entries) {
        if (e.name.ends_with("/")) continue;
        std::string relative = e.name.substr(e.name.find("DATA/") + 5);
        std::replace(relative.begin(), relative.end(), '/', '\\');
        allowedData_["Game\\DATA\\" + relative].insert(e.data);
      }
    }
    for (const auto& [relative, bytes] : test_packages::kStockGameFiles) {
      if (relative.ends_with("_EventLookupTable.csv")) stockTables_[relative] = bytes;
      if (relative.starts_with("Game\\DATA\\")) allowedData_[relative].insert(bytes);
    }
  }

  // Every file below Game\DATA holds the game's own bytes or a package's.
  // Temporary files of a killed copy lie beside them under names the game
  // does not read.
  void CheckData(int round) {
    for (const auto& [relative, bytes] : GameFiles()) {
      if (!relative.starts_with("Game\\DATA\\") || bytes == "<folder>") continue;
      if (relative.ends_with(".copying") || relative.ends_with(".extracting")) continue;
      // A champion's folder moved aside beside itself, until the next start.
      if (relative.find(game_paths::kHeroStagingSuffix) != std::string::npos) continue;
      auto allowed = allowedData_.find(relative);
      ASSERT_TRUE(allowed != allowedData_.end()) << "unknown file after kill " << round << ": " << relative;
      ASSERT_TRUE(allowed->second.count(bytes)) << "half-written file after kill " << round << ": " << relative;
    }
  }

  // Returns through `mounted` how many packages the list names.
  void CheckGame(int round, size_t* mountedCount) {
    auto list = test_support::ReadFileBytes(MountList());
    ASSERT_TRUE(list.has_value()) << "mount list missing after kill " << round;
    std::set<std::string> mounted;
    size_t start = 0;
    while (start < list->size()) {
      size_t end = list->find("\r\n", start);
      if (end == std::string::npos) end = list->size();
      std::string line = list->substr(start, end - start);
      start = end + 2;
      if (line.empty() || line == "Aatrox.zip" || line == "Yasuo.zip") continue;
      ASSERT_TRUE(line.starts_with("Skins\\")) << "torn line after kill " << round << ": " << line;
      std::string name = line.substr(6);
      ASSERT_TRUE(sources_.count(name)) << "unknown line after kill " << round << ": " << line;
      mounted.insert(name);
    }
    ASSERT_TRUE(list->starts_with("Aatrox.zip\r\nYasuo.zip")) << "lost lines after kill " << round;
    *mountedCount = mounted.size();
    for (const std::string& name : mounted) {
      auto bytes = test_support::ReadFileBytes(Skin(name));
      ASSERT_TRUE(bytes.has_value()) << name << " mounted but missing after kill " << round;
      ASSERT_TRUE(*bytes == sources_[name]) << name << " mounted but not whole after kill " << round;
    }
    for (const std::string& name : game_paths::ListedPackages(game())) {
      ASSERT_TRUE(ReadBytes(Skin(name)) == sources_[name]) << name << " listed but not whole after kill " << round;
    }
    for (const auto& [relative, bytes] : stockTables_) {
      auto table = test_support::ReadFileBytes(Game(relative));
      // Missing is allowed only until the next start: the champion's folder
      // may be on its way into a backup.
      if (table) {
        ASSERT_EQ(*table, bytes) << "damaged sound table after kill " << round;
      }
    }
  }

  // After the next start has finished or undone what the kill cut off:
  // every stock table is back, no journal is left, and the player's own
  // loose file (Ahri.dds, in the game before the first operation) is in
  // the game or in a kept backup.
  void CheckAfterStart(int round) {
    for (const auto& [relative, bytes] : stockTables_) {
      ASSERT_EQ(ReadBytes(Game(relative)), bytes) << "sound table not back after the start, round " << round;
    }
    ASSERT_FALSE(test_support::FolderExists(move_to_data::JournalFolder())) << "round " << round;
    bool found = ReadBytes(Game("Game\\DATA\\Characters\\Ahri\\Ahri.dds")) == "stock ahri texture";
    for (const std::string& backup : BackupsOf("Ahri")) {
      found = found || ReadBytes(backup + "\\Ahri.dds") == "stock ahri texture";
      ASSERT_FALSE(test_support::FolderExists(backup + ".new")) << "round " << round;
    }
    ASSERT_TRUE(found) << "the player's file is gone after kill " << round;
  }

  std::string downloads_;
  std::map<std::string, std::string> sources_;
  std::map<std::string, std::string> stockTables_;
  AllowedFiles allowedData_;
};

TEST_F(PackageKillTest, KilledImportsAndRemovalsLeaveWholeListAndPackages) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::mt19937 random(20261216);
  constexpr int kKills = 24;
  int roundsWithPackages = 0;
  for (int round = 0; round < kKills; ++round) {
    std::string commandLine = "\"" + std::string(self) + "\" --churn \"" + program() + "\" \"" + game() + "\" \"" +
                              downloads_ + "\" " + std::to_string(random());
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(test_support::StartChild(self, commandLine, CREATE_SUSPENDED, FALSE, nullptr, &pi));
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ReadyEventName(pi.dwProcessId).c_str());
    HANDLE done = CreateSemaphoreA(nullptr, 0, 1000, DoneSemaphoreName(pi.dwProcessId).c_str());
    ResumeThread(pi.hThread);
    HANDLE waitFor[] = {ready, pi.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, 60000), WAIT_OBJECT_0) << "child did not start";
    // The kill lands in the middle of an operation on any machine: after the
    // child has finished a few operations, a random share of the time the
    // last of them took.
    const int operations = 1 + static_cast<int>(random() % 3);
    DWORD last = GetTickCount(), took = 0;
    for (int i = 0; i < operations; ++i) {
      HANDLE next[] = {done, pi.hProcess};
      ASSERT_EQ(WaitForMultipleObjects(2, next, FALSE, 120000), WAIT_OBJECT_0) << "child stopped working";
      took = GetTickCount() - last;
      last = GetTickCount();
    }
    Sleep(static_cast<DWORD>(random() % (took + 1)));
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(ready);
    CloseHandle(done);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    size_t mounted = 0;
    CheckGame(round, &mounted);
    if (HasFatalFailure()) return;
    CheckData(round);
    if (HasFatalFailure()) return;
    if (mounted > 0) ++roundsWithPackages;
    // What the next start does: temporary files of the killed run go.
    mount_list::RemoveStrayTemporary(game());
    package_commands::Startup(ui_);
    operation_queue::WaitIdle();
    CheckAfterStart(round);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(test_support::FileExists(mount_list::TemporaryPath(game())));
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((Skin("*.copying")).c_str(), &found);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "half copy left after start, round " << round;
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
  }
  std::printf("%d kills, %d of them with packages mounted\n", kKills, roundsWithPackages);
}

// --- "移至DATA" alone: all or nothing across a kill --------------------------

constexpr int kMergeFiles = 60;

std::string MergeFile(int i) { return "Game\\DATA\\Particles\\p" + std::to_string(i) + ".troybin"; }

// Child mode: moves the packages a.zip and b.zip into DATA in turn until it
// is killed. Both write the same files with bytes of their own.
int RunMerges(const std::string& program, const std::string& game) {
  paths::SetProgramFolder(program);
  paths::SetGameFolder(game);
  test_packages::FakeUi ui;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ReadyEventName(GetCurrentProcessId()).c_str());
  if (ready) SetEvent(ready);
  for (unsigned i = 0;; ++i) move_to_data::Run(ui, i % 2 ? "b.zip" : "a.zip");
}

class MergeKillTest : public test_packages::PackageTest {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b"}) {
      std::vector<test_packages::ZipEntry> entries;
      for (int i = 0; i < kMergeFiles; ++i) {
        entries.push_back({"DATA/Particles/p" + std::to_string(i) + ".troybin",
                           std::string(name) + std::string(20000 + i, 'x'), false});
      }
      std::string path = Skin(std::string(name) + ".zip");
      ASSERT_TRUE(test_packages::MakeZip(path, entries));
    }
    for (int i = 0; i < kMergeFiles; ++i) ASSERT_TRUE(test_support::WriteBytes(Game(MergeFile(i)), "stock"));
  }
  // "stock", "a" or "b" when every file agrees; what is mixed otherwise.
  std::string State() {
    std::map<std::string, int> seen;
    for (int i = 0; i < kMergeFiles; ++i) {
      std::string bytes = ReadBytes(Game(MergeFile(i)));
      seen[bytes == "stock" ? "stock" : bytes.substr(0, 1)]++;
    }
    if (seen.size() == 1) return seen.begin()->first;
    std::string mixed = "mixed:";
    for (const auto& [who, count] : seen) mixed += " " + who + "=" + std::to_string(count);
    return mixed;
  }
};

TEST_F(MergeKillTest, KilledMovesIntoDataAreRolledBackWhole) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  auto check = [&](const std::string& what, bool mustRollBack) {
    std::optional<std::string> told = move_to_data::Recover();
    if (mustRollBack) {
      EXPECT_TRUE(told.has_value()) << what << ": a move cut off in its middle was not rolled back";
    }
    std::string state = State();
    ASSERT_TRUE(state == "stock" || state == "a" || state == "b") << what << ": " << state;
    for (int i = 0; i < kMergeFiles; ++i) {
      ASSERT_FALSE(test_support::FileExists(Game(MergeFile(i)) + ".copying")) << what;
    }
    ASSERT_FALSE(move_to_data::Recover().has_value()) << what << ": said twice";
  };
  // At chosen steps of one move: while the originals are saved, while the
  // package's files go in.
  const std::pair<const char*, int> steps[] = {{"original saved", 1},  {"original saved", 30}, {"original saved", 60},
                                               {"file merged", 1},     {"file merged", 17},    {"file merged", 59}};
  for (const auto& [step, count] : steps) {
    std::string commandLine = "\"" + std::string(self) + "\" --merge-until \"" + program() + "\" \"" + game() +
                              "\" \"" + step + "\" " + std::to_string(count);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(test_support::StartChild(self, commandLine, 0, FALSE, nullptr, &pi));
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 9u) << step << " " << count;
    check(std::string(step) + " " + std::to_string(count), true);
  }
  // At random moments of moves one after the other, within the time one
  // move takes on this machine now.
  const DWORD started = GetTickCount();
  ASSERT_EQ(move_to_data::Run(ui_, "a.zip"), pending_jobs::Outcome::kDone);
  const DWORD oneMove = GetTickCount() - started;
  ASSERT_EQ(move_to_data::Run(ui_, "b.zip"), pending_jobs::Outcome::kDone);
  std::mt19937 random(1216);
  for (int round = 0; round < 12; ++round) {
    std::string commandLine = "\"" + std::string(self) + "\" --merge \"" + program() + "\" \"" + game() + "\"";
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(test_support::StartChild(self, commandLine, CREATE_SUSPENDED, FALSE, nullptr, &pi));
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ReadyEventName(pi.dwProcessId).c_str());
    ResumeThread(pi.hThread);
    HANDLE waitFor[] = {ready, pi.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, 60000), WAIT_OBJECT_0) << "child did not start";
    CloseHandle(ready);
    Sleep(static_cast<DWORD>(random() % (2 * oneMove + 1)));
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    check("random kill " + std::to_string(round), false);
  }
}

// --- every journalled operation with the game on another drive -------------
//
// The game lies on D: (another file system), the program on C:, so that
// every move between the game and Config is a copy. Each operation is killed
// at every step boundary it reports (kill_points.h) and at random moments
// of a measured run, with files large enough that kills land mid-copy.
// After each kill the next start finishes or undoes it, and then every byte
// of the player's files and of every backup must be whole somewhere, and
// where the start's box says it is.

enum class Op { kImport, kRemove, kRemoveAll, kRestore, kMoveToData, kPendingJobs };

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (size_t at = 0; at + 4 <= size; at += 4) {
    uint32_t word = static_cast<uint32_t>(random());
    memcpy(&bytes[at], &word, 4);
  }
  return bytes;
}

// How large the files of a round are: small where the kill comes at a
// step boundary (the steps are the same whatever the size), large where it
// comes at a random moment, so that it lands in the middle of a copy.
size_t g_bigFile = 4096;

// The player's loose files in the champion's folder (the game's version
// "G"), and an older version of the same names kept in a backup ("B").
const std::map<std::string, std::string>& PlayersFiles(char version) {
  static std::map<size_t, std::map<char, std::map<std::string, std::string>>> made;
  auto& files = made[g_bigFile][version];
  if (files.empty()) {
    unsigned seed = version == 'G' ? 100 : 200;
    files = {{"mine\\big0.bin", RandomBytes(g_bigFile * 3 / 2, seed)},
             {"mine\\big1.bin", RandomBytes(g_bigFile + 5, seed + 1)},
             {"mine\\sub\\big2.bin", RandomBytes(g_bigFile + 9, seed + 2)},
             {"mine\\note.txt", std::string("the player's note, version ") + version}};
  }
  return files;
}

// Game files a "移至DATA" replaces, and the package's versions of them.
const std::map<std::string, std::string>& ParticleFiles(bool package) {
  static std::map<size_t, std::map<bool, std::map<std::string, std::string>>> made;
  auto& files = made[g_bigFile][package];
  if (files.empty()) {
    unsigned seed = package ? 300 : 400;
    files = {{"Game\\DATA\\Particles\\big0.troybin", RandomBytes(g_bigFile * 3 / 2, seed)},
             {"Game\\DATA\\Particles\\big1.troybin", RandomBytes(g_bigFile + 3, seed + 1)},
             {"Game\\DATA\\Particles\\small.troybin", std::string(package ? "package" : "original") + " particle"}};
  }
  return files;
}

constexpr const char* kChosenBackup = "20260101-000000";
constexpr const char* kAhriPackage = "阿狸.zip";
constexpr const char* kZedPackage = "劫.zip";
constexpr const char* kDataPackage = "数据.zip";

std::string g_killAtStep;  // child mode: the step at which the process ends ("0": none)
int g_stepsReached = 0;

void KillAtStep(std::string_view step) {
  if (std::to_string(++g_stepsReached) == g_killAtStep) {
    // Named in the test's output, beside the check that may fail after it.
    std::fprintf(stderr, "child: ended at step %d, \"%.*s\"\n", g_stepsReached, static_cast<int>(step.size()),
                 step.data());
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 9);
  }
}

pending_jobs::Operations RealOperations() {
  pending_jobs::Operations operations;
  operations.remove = [](packages::PackageUi& u, std::string_view p) { return skin_removal::RemoveOne(u, p); };
  operations.removeAll = [](packages::PackageUi& u, const std::vector<std::string>& p) {
    return skin_removal::RemoveAll(u, p);
  };
  operations.moveToData = [](packages::PackageUi& u, std::string_view p) { return move_to_data::Run(u, p); };
  return operations;
}

// Child mode: runs one operation, ended at step `killAt` when it is not 0;
// a run that ends by itself exits with 1000 + the steps it reported.
int RunOperation(Op op, const std::string& program, const std::string& game, const std::string& downloads,
                 const std::string& killAt) {
  paths::SetProgramFolder(program);
  paths::SetGameFolder(game);
  test_packages::FakeUi ui;
  g_killAtStep = killAt;
  kill_points::SetObserver(KillAtStep);
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ReadyEventName(GetCurrentProcessId()).c_str());
  if (ready) SetEvent(ready);
  switch (op) {
    case Op::kImport:
      package_import::HandleDrop(ui, downloads + "\\" + kAhriPackage);
      break;
    case Op::kRemove:
      skin_removal::RemoveOne(ui, kAhriPackage);
      break;
    case Op::kRemoveAll:
      skin_removal::RemoveAll(ui);
      break;
    case Op::kRestore: {
      std::vector<champion_backup::Backup> backups = champion_backup::List();
      if (!backups.empty()) champion_backup::Restore(game, backups.front());
      break;
    }
    case Op::kMoveToData:
      move_to_data::Run(ui, kDataPackage);
      break;
    case Op::kPendingJobs:
      pending_jobs::Run(ui, game, RealOperations());
      break;
  }
  return 1000 + g_stepsReached;
}

struct OpCase : test_support::NamedCase {
  Op op;
  // What the start's box may say after a kill of this operation.
  std::vector<const char*> sentences;
};

class TwoDriveKillTest : public test_packages::TwoDrivePackageTest, public testing::WithParamInterface<OpCase> {
 protected:
  void SetUp() override {
    TwoDrivePackageTest::SetUp();
    if (HasFatalFailure()) return;
    downloads_ = Outside("下载");
    test_support::MakeFolders(downloads_);
    for (const auto& [relative, bytes] : test_packages::kStockGameFiles) allowedData_[relative].insert(bytes);
  }

  // The packages, for files of the size g_bigFile: an Ahri skin with a
  // large stored payload (its copy into Skins takes a while), a Zed skin,
  // and one whose DATA tree replaces three of the game's particle files and
  // adds one.
  void MakePackages() {
    auto ahri = test_packages::PackageEntries("DATA", "Ahri");
    ahri.push_back({"DATA/Characters/Ahri/payload.bin", RandomBytes(g_bigFile * 2, 7), false});
    ASSERT_TRUE(test_packages::MakeZip(downloads_ + "\\" + kAhriPackage, ahri));
    ASSERT_TRUE(test_packages::MakeZip(downloads_ + "\\" + kZedPackage, test_packages::PackageEntries("DATA", "Zed")));
    std::vector<test_packages::ZipEntry> data;
    for (const auto& [relative, bytes] : ParticleFiles(true)) {
      std::string name = relative.substr(5);  // "DATA\..."
      std::replace(name.begin(), name.end(), '\\', '/');
      data.push_back({name, bytes, false});
      allowedData_[relative].insert(bytes);
    }
    data.push_back({"DATA/Particles/new.troybin", "added by the package", true});
    allowedData_["Game\\DATA\\Particles\\new.troybin"].insert("added by the package");
    ASSERT_TRUE(test_packages::MakeZip(downloads_ + "\\" + kDataPackage, data));
    for (const auto& [relative, bytes] : ParticleFiles(false)) allowedData_[relative].insert(bytes);
    for (char version : {'G', 'B'}) {
      for (const auto& [relative, bytes] : PlayersFiles(version)) {
        allowedData_["Game\\DATA\\Characters\\Ahri\\" + relative].insert(bytes);
      }
    }
  }

  bool Put(const std::string& path, const std::string& bytes) {
    return test_support::MakeFolders(path.substr(0, path.find_last_of('\\'))) && test_support::WriteBytes(path, bytes);
  }

  // The game and Config as the operation finds them.
  void Prepare(Op op) {
    ResetGameAndConfig();
    for (const auto& [relative, bytes] : PlayersFiles('G')) {
      ASSERT_TRUE(Put(Game("Game\\DATA\\Characters\\Ahri\\" + relative), bytes));
    }
    for (const auto& [relative, bytes] : ParticleFiles(false)) ASSERT_TRUE(Put(Game(relative), bytes));
    auto install = [&](const char* package, const char* hero) {
      ASSERT_TRUE(CopyFileA((downloads_ + "\\" + package).c_str(), Skin(package).c_str(), FALSE));
      settings::Write(settings::HeroNameFile(), package, settings::kKey, hero_names::DisplayName(hero));
    };
    std::string list = "Aatrox.zip\r\nYasuo.zip";
    if (op == Op::kRemove || op == Op::kRemoveAll || op == Op::kPendingJobs) {
      install(kAhriPackage, "ahri");
      list += std::string("\r\nSkins\\") + kAhriPackage;
    }
    if (op == Op::kRemoveAll) {
      install(kZedPackage, "zed");
      list += std::string("\r\nSkins\\") + kZedPackage;
    }
    if (op == Op::kMoveToData || op == Op::kPendingJobs) {
      install(kDataPackage, "ahri");
      list += std::string("\r\nSkins\\") + kDataPackage;
    }
    ASSERT_TRUE(test_support::WriteBytes(MountList(), list + "\r\n"));
    if (op == Op::kRestore) {
      // A backup of the whole folder: the player's older files and the
      // champion's own.
      const std::string chosen = champion_backup::Folder() + "\\Ahri\\" + kChosenBackup;
      for (const auto& [relative, bytes] : PlayersFiles('B')) ASSERT_TRUE(Put(chosen + "\\" + relative, bytes));
      ASSERT_TRUE(Put(chosen + "\\Skins\\Base\\Sounds\\Ahri_Base_EventLookupTable.csv", "ahri,stock,table"));
      ASSERT_TRUE(Put(chosen + "\\Ahri.dds", "stock ahri texture"));
    }
    if (op == Op::kPendingJobs) {
      ASSERT_TRUE(pending_jobs::Add(game(), pending_jobs::Kind::kRemove, {kAhriPackage}));
      ASSERT_TRUE(pending_jobs::Add(game(), pending_jobs::Kind::kMoveToData, {kDataPackage}));
    }
    // The program has seen the game as it is now: whatever changes below
    // is the operation's own doing, killed or not, never a game update.
    game_files_watch::Refresh(game());
  }

  // Starts the operation in a child process; ends it at `step` (0: never),
  // or `afterMs` after it has started (a negative value: never). The exit
  // code, and through `ranMs` how long it ran.
  DWORD RunChild(Op op, int step, int afterMs, DWORD* ranMs = nullptr) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string commandLine = "\"" + std::string(self) + "\" --op " + std::to_string(static_cast<int>(op)) + " \"" +
                              program() + "\" \"" + game() + "\" \"" + downloads_ + "\" " + std::to_string(step);
    PROCESS_INFORMATION pi = {};
    if (!test_support::StartChild(self, commandLine, CREATE_SUSPENDED, FALSE, nullptr, &pi)) {
      ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
      return 0;
    }
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ReadyEventName(pi.dwProcessId).c_str());
    ResumeThread(pi.hThread);
    HANDLE waitFor[] = {ready, pi.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, 60000), WAIT_OBJECT_0) << "child did not start";
    CloseHandle(ready);
    const DWORD started = GetTickCount();
    if (afterMs >= 0 && WaitForSingleObject(pi.hProcess, static_cast<DWORD>(afterMs)) == WAIT_TIMEOUT) {
      TerminateProcess(pi.hProcess, 9);
    }
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0) << "child did not end";
    if (ranMs) *ranMs = GetTickCount() - started;
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  }

  // The files of a folder by their path below it.
  std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& f, const std::string& rel) {
      WIN32_FIND_DATAA found;
      HANDLE find = FindFirstFileA((f + "\\*").c_str(), &found);
      if (find == INVALID_HANDLE_VALUE) return;
      do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string child = rel.empty() ? name : rel + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          walk(f + "\\" + name, child);
        } else {
          out[child] = ReadBytes(f + "\\" + name);
        }
      } while (FindNextFileA(find, &found));
      FindClose(find);
    };
    walk(folder, "");
    return out;
  }

  static bool Holds(const std::map<std::string, std::string>& files, const std::map<std::string, std::string>& wanted) {
    for (const auto& [relative, bytes] : wanted) {
      auto found = files.find(relative);
      if (found == files.end() || found->second != bytes) return false;
    }
    return true;
  }

  // After the start that followed kill `what`: every check of the section's
  // promise.
  void Check(const std::string& what, const OpCase& c) {
    // What the start said, one sentence per line.
    std::string told;
    for (const auto& shown : ui_.shown()) told += shown.text + "\n";
    SCOPED_TRACE(what + "; the start said: " + told);
    for (size_t start = 0; start < told.size();) {
      size_t end = told.find_first_of("\r\n", start);
      std::string sentence = told.substr(start, end - start);
      start = end == std::string::npos ? told.size() : end + 1;
      if (sentence.empty()) continue;
      bool known = false;
      for (const char* expected : c.sentences) known = known || sentence.find(expected) != std::string::npos;
      EXPECT_TRUE(known) << "the start said: " << sentence;
    }
    // Every byte of the player's files and of the backup is whole
    // somewhere: in the game or in a kept backup.
    const std::string ahri = Game("Game\\DATA\\Characters\\Ahri");
    std::vector<std::map<std::string, std::string>> places = {FilesBelow(ahri)};
    std::vector<std::string> backups = BackupsOf("Ahri");
    for (const std::string& backup : backups) places.push_back(FilesBelow(backup));
    for (char version : {'G', 'B'}) {
      if (version == 'B' && c.op != Op::kRestore) continue;
      for (const auto& [relative, bytes] : PlayersFiles(version)) {
        bool whole = false;
        for (const auto& place : places) {
          auto found = place.find(relative);
          whole = whole || (found != place.end() && found->second == bytes);
        }
        EXPECT_TRUE(whole) << "version " << version << " of " << relative << " is whole nowhere";
      }
    }
    // Where the box says it is.
    const auto game = FilesBelow(ahri);
    auto backupHolding = [&](char version) {
      for (size_t i = 1; i < places.size(); ++i) {
        if (Holds(places[i], PlayersFiles(version))) return true;
      }
      return false;
    };
    // What it said of the Ahri package (全部删除 speaks of each package).
    std::string ofAhri;
    for (size_t start = 0; start < told.size();) {
      size_t end = told.find('\n', start);
      std::string sentence = told.substr(start, end - start);
      start = end == std::string::npos ? told.size() : end + 1;
      if (sentence.find(kAhriPackage) != std::string::npos) ofAhri += sentence + "\n";
    }
    if (ofAhri.find("导入已撤销") != std::string::npos || ofAhri.find("删除已撤销") != std::string::npos) {
      EXPECT_TRUE(Holds(game, PlayersFiles('G'))) << "undone, yet the player's files are not back in the game";
    }
    if (ofAhri.find("导入已经完成") != std::string::npos || ofAhri.find("删除已经完成") != std::string::npos) {
      EXPECT_TRUE(backupHolding('G')) << "done, yet no backup holds the player's files";
    }
    if (told.find("恢复已撤销") != std::string::npos) {
      EXPECT_TRUE(Holds(game, PlayersFiles('G')));
      EXPECT_TRUE(Holds(FilesBelow(champion_backup::Folder() + "\\Ahri\\" + kChosenBackup), PlayersFiles('B')));
    }
    if (told.find("恢复已经完成") != std::string::npos) {
      EXPECT_TRUE(Holds(game, PlayersFiles('B')));
      EXPECT_TRUE(backupHolding('G'));
    }
    // The game's particle files are all the game's or all the package's.
    int original = 0, replaced = 0;
    for (const auto& [relative, bytes] : ParticleFiles(false)) {
      std::string now = ReadBytes(Game(relative));
      if (now == bytes) ++original;
      if (now == ParticleFiles(true).at(relative)) ++replaced;
    }
    EXPECT_TRUE(original == 3 || replaced == 3) << original << " original, " << replaced << " replaced";
    if (told.find("游戏文件已恢复原样") != std::string::npos) {
      EXPECT_EQ(original, 3);
    }
    // Nothing half written under a name the game reads, nothing left aside.
    for (const auto& [relative, bytes] : GameFiles()) {
      if (!relative.starts_with("Game\\DATA\\") || bytes == "<folder>") continue;
      EXPECT_FALSE(relative.ends_with(".copying")) << relative;
      EXPECT_EQ(relative.find(game_paths::kHeroStagingSuffix), std::string::npos) << relative;
      auto allowed = allowedData_.find(relative);
      if (allowed == allowedData_.end()) {
        ADD_FAILURE() << "unknown file " << relative;
      } else {
        EXPECT_TRUE(allowed->second.count(bytes)) << "half-written file " << relative;
      }
    }
    EXPECT_FALSE(champion_backup::AnyUnfinished());
    EXPECT_FALSE(move_to_data::Unfinished());
    EXPECT_TRUE(ui_.gameChanges().empty()) << "the operation's own changes taken for a game update";
    EXPECT_TRUE(game_changes::CurrentMarks(this->game()).empty()) << "the operation's own changes taken for a game update";
    EXPECT_EQ(ReadBytes(Game(kStockTable)), "ahri,stock,table");
  }

  // What the next start does, as the program does it.
  void Start() {
    ui_.Clear();
    mount_list::RemoveStrayTemporary(game());
    package_commands::Startup(ui_);
    operation_queue::WaitIdle();
  }

  static constexpr const char* kStockTable =
      "Game\\DATA\\Characters\\Ahri\\Skins\\Base\\Sounds\\Ahri_Base_EventLookupTable.csv";
  std::string downloads_;
  AllowedFiles allowedData_;
};

int RandomKills() {
  char value[16] = {};
  DWORD n = GetEnvironmentVariableA("MUMIAN_KILL_ROUNDS", value, sizeof value);
  int rounds = n > 0 && n < sizeof value ? atoi(value) : 0;
  return rounds > 0 ? rounds : 4;
}

TEST_P(TwoDriveKillTest, AKillAtAnyStepLosesNothingOfThePlayers) {
  const OpCase& c = GetParam();
  // At every step boundary, with small files: a run to the end says how
  // many steps there are.
  g_bigFile = 4096;
  MakePackages();
  Prepare(c.op);
  if (HasFatalFailure()) return;
  DWORD code = RunChild(c.op, 0, -1);
  ASSERT_GT(code, 1000u) << "the operation did not run to its end";
  const int steps = static_cast<int>(code) - 1000;
  ASSERT_GT(steps, 0);
  Start();
  Check("after a run to the end", c);
  for (int step = 1; step <= steps; ++step) {
    Prepare(c.op);
    if (HasFatalFailure()) return;
    EXPECT_EQ(RunChild(c.op, step, -1), 9u) << "not ended at step " << step;
    Start();
    Check("killed at step " + std::to_string(step) + " of " + std::to_string(steps), c);
    if (HasFailure()) return;
  }
  // At random moments, with files large enough that kills land in the
  // middle of a copy: a run to the end says how long the operation takes
  // on this machine, now.
  g_bigFile = 3 * 1024 * 1024;
  MakePackages();
  Prepare(c.op);
  if (HasFatalFailure()) return;
  DWORD ranMs = 0;
  ASSERT_GT(RunChild(c.op, 0, -1, &ranMs), 1000u) << "the operation did not run to its end";
  Start();
  Check("after a run of large files to the end", c);
  std::mt19937 random(static_cast<unsigned>(GetTickCount()));
  for (int round = 0, rounds = RandomKills(); round < rounds; ++round) {
    Prepare(c.op);
    if (HasFatalFailure()) return;
    const int after = static_cast<int>(random() % (ranMs + 1));
    RunChild(c.op, 0, after);
    Start();
    Check("killed " + std::to_string(after) + " ms into a run of " + std::to_string(ranMs) + " ms", c);
    if (HasFailure()) return;
  }
  std::printf("%s: %d step boundaries and %d random moments of a %lu ms run killed\n", c.name, steps, RandomKills(),
              static_cast<unsigned long>(ranMs));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, TwoDriveKillTest,
    testing::Values(OpCase{{"Import"}, Op::kImport, {"导入已经完成", "导入已撤销"}},
                    OpCase{{"Delete"}, Op::kRemove, {"删除已经完成", "删除已撤销"}},
                    OpCase{{"DeleteAll"}, Op::kRemoveAll, {"删除已经完成", "删除已撤销"}},
                    OpCase{{"RestoreHeroData"}, Op::kRestore, {"恢复已经完成", "恢复已撤销"}},
                    OpCase{{"MoveToData"}, Op::kMoveToData, {"游戏文件已恢复原样"}},
                    OpCase{{"PendingJobs"}, Op::kPendingJobs, {"删除已经完成", "删除已撤销", "游戏文件已恢复原样"}}),
    test_support::CaseName());

// Child mode: one move of a.zip into DATA, ended at the `count`-th step
// named `step`.
std::string g_killStep;
int g_killCount = 0;

void KillAtNamedStep(std::string_view step) {
  if (step == g_killStep && --g_killCount == 0) TerminateProcess(GetCurrentProcess(), 9);
}

int RunMergeUntil(const std::string& program, const std::string& game, const std::string& step, int count) {
  paths::SetProgramFolder(program);
  paths::SetGameFolder(game);
  g_killStep = step;
  g_killCount = count;
  kill_points::SetObserver(KillAtNamedStep);
  test_packages::FakeUi ui;
  move_to_data::Run(ui, "a.zip");
  return 0;
}

// A move into DATA killed halfway, and at the next start the game holds one
// of the files it had replaced: the roll-back cannot put that one back now.
// It says so, keeps its journal and the saved original, and finishes once
// the file is let go (the game has ended); nothing of the original is lost.
TEST_F(MergeKillTest, ARollBackTheGameBlocksKeepsTheOriginalUntilItCanFinish) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string commandLine = "\"" + std::string(self) + "\" --merge-until \"" + program() + "\" \"" + game() +
                            "\" \"file merged\" 10";
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(test_support::StartChild(self, commandLine, 0, FALSE, nullptr, &pi));
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  ASSERT_EQ(code, 9u) << "the move was not killed halfway";
  ASSERT_EQ(State(), "mixed: a=10 stock=50");
  // The game holds a replaced file, as it holds the files it reads: others
  // may read it, nobody may replace it.
  HANDLE held =
      CreateFileA(Game(MergeFile(0)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::optional<std::string> told = move_to_data::Recover();
  ASSERT_TRUE(told.has_value());
  EXPECT_NE(told->find("正被游戏使用，游戏结束后将自动恢复"), std::string::npos) << *told;
  EXPECT_EQ(State(), "mixed: a=1 stock=59");
  EXPECT_TRUE(move_to_data::Unfinished());
  // A new move meanwhile starts nothing over the saved original.
  ui_.gameRunning = true;
  EXPECT_EQ(move_to_data::Run(ui_, "b.zip"), pending_jobs::Outcome::kBlockedByGame);
  EXPECT_EQ(State(), "mixed: a=1 stock=59");
  CloseHandle(held);
  told = move_to_data::Recover();
  ASSERT_TRUE(told.has_value());
  EXPECT_NE(told->find("游戏文件已恢复原样"), std::string::npos) << *told;
  EXPECT_EQ(State(), "stock");
  EXPECT_FALSE(move_to_data::Unfinished());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--churn") {
    return RunChurn(argv[2], argv[3], argv[4], static_cast<unsigned>(std::stoul(argv[5])));
  }
  if (argc == 4 && std::string(argv[1]) == "--merge") return RunMerges(argv[2], argv[3]);
  if (argc == 6 && std::string(argv[1]) == "--merge-until") {
    return RunMergeUntil(argv[2], argv[3], argv[4], std::stoi(argv[5]));
  }
  if (argc == 7 && std::string(argv[1]) == "--op") {
    return RunOperation(static_cast<Op>(std::stoi(argv[2])), argv[3], argv[4], argv[5], argv[6]);
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
