// A process killed at any moment of an import, a removal, "全部删除",
// "移至DATA", "恢复英雄数据" or a run of the jobs kept for after the game leaves a whole mount list that names no missing archive, every
// package in the Skins folder whole, and every file of Game\DATA either as it
// was or as a package has it, never half written.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "packages/batch_import.h"
#include "packages/champion_backup.h"
#include "packages/drop_text.h"
#include "packages/move_to_data.h"
#include "packages/operation_queue.h"
#include "packages/package_commands.h"
#include "packages/package_import.h"
#include "packages/pending_jobs.h"
#include "packages/skin_removal.h"
#include "tests/packages/package_fixture.h"

namespace {

using test_support::ReadBytes;

const char* const kHeroes[] = {"Ahri", "Aatrox", "Zed", "Vi", "Jinx"};
constexpr int kPackages = 5;

std::string PackageFile(const std::string& downloads, int i) {
  return downloads + "\\包" + std::to_string(i) + ".zip";
}

std::string ReadyEventName(DWORD pid) { return "mumian-kill-test-ready-" + std::to_string(pid); }

// Child mode: imports and removes packages in a loop until it is killed.
int RunChurn(const std::string& program, const std::string& game, const std::string& downloads, unsigned seed) {
  paths::SetProgramFolder(program);
  paths::SetGameFolder(game);
  test_packages::FakeUi ui;
  std::mt19937 random(seed);
  // Tells the parent that the process has started: kills count from here.
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ReadyEventName(GetCurrentProcessId()).c_str());
  if (ready) SetEvent(ready);
  for (;;) {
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
  std::map<std::string, std::set<std::string>> allowedData_;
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
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(self, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                               &si, &pi));
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ReadyEventName(pi.dwProcessId).c_str());
    ResumeThread(pi.hThread);
    HANDLE waitFor[] = {ready, pi.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, 20000), WAIT_OBJECT_0) << "child did not start";
    CloseHandle(ready);
    Sleep(static_cast<DWORD>(random() % 600));
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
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
  // The kills did land while packages were in play.
  EXPECT_GT(roundsWithPackages, kKills / 4);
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
  std::mt19937 random(1216);
  int rolledBack = 0;
  for (int round = 0; round < 16; ++round) {
    std::string commandLine = "\"" + std::string(self) + "\" --merge \"" + program() + "\" \"" + game() + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(self, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                               &si, &pi));
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ReadyEventName(pi.dwProcessId).c_str());
    ResumeThread(pi.hThread);
    HANDLE waitFor[] = {ready, pi.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, 20000), WAIT_OBJECT_0) << "child did not start";
    CloseHandle(ready);
    Sleep(static_cast<DWORD>(random() % 800));
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    std::optional<std::string> told = move_to_data::Recover();
    if (told) ++rolledBack;
    std::string state = State();
    ASSERT_TRUE(state == "stock" || state == "a" || state == "b") << "after kill " << round << ": " << state;
    for (int i = 0; i < kMergeFiles; ++i) {
      ASSERT_FALSE(test_support::FileExists(Game(MergeFile(i)) + ".copying")) << "round " << round;
    }
    ASSERT_FALSE(move_to_data::Recover().has_value()) << "said twice, round " << round;
  }
  // The kills did land in the middle of moves.
  EXPECT_GT(rolledBack, 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--churn") {
    return RunChurn(argv[2], argv[3], argv[4], static_cast<unsigned>(std::stoul(argv[5])));
  }
  if (argc == 4 && std::string(argv[1]) == "--merge") return RunMerges(argv[2], argv[3]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
