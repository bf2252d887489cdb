// The jobs kept for after the game: Config\待办.txt as the program keeps it,
// the run once the game has ended (with stand-in operations, and with the
// real removal against the stand-in game holding a package open), and a
// program killed while it changes the file.
#include "packages/pending_jobs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <random>

#include "base/mount_list.h"
#include "base/program_paths.h"
#include "packages/character_snapshot.h"
#include "packages/skin_removal.h"
#include "tests/packages/package_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/stand_in_game.h"

namespace {

using pending_jobs::Job;
using pending_jobs::Kind;
using pending_jobs::Outcome;
using test_packages::Shown;
using test_support::FileExists;
using test_support::ReadBytes;

class PendingJobsTest : public test_packages::PackageTest {
 protected:
  void AddPackage(const std::string& name, const std::string& bytes = "PK package") {
    ASSERT_TRUE(test_support::WriteBytes(Skin(name), bytes + " " + name));
  }
  Job JobFor(Kind kind, const std::string& name) { return Job{kind, name, *pending_jobs::IdentityOf(game(), name), game()}; }
  void Keep(const std::vector<Job>& jobs) {
    ASSERT_TRUE(test_support::WriteBytes(pending_jobs::File(), pending_jobs::Serialize(jobs)));
  }
};

TEST_F(PendingJobsTest, KeepsEachPackageAsItLiesNowOnce) {
  AddPackage("a.zip");
  AddPackage("阿狸.zip", "longer package bytes");
  ASSERT_TRUE(pending_jobs::Add(game(), Kind::kRemove, {"a.zip"}));
  // 全部删除 of a package that already waits for its removal adds nothing
  // for it; a package that is not there gets no job.
  ASSERT_TRUE(pending_jobs::Add(game(), Kind::kRemoveAll, {"阿狸.zip", "A.ZIP", "gone.zip"}));
  ASSERT_TRUE(pending_jobs::Add(game(), Kind::kMoveToData, {"a.zip"}));

  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExA(Skin("阿狸.zip").c_str(), GetFileExInfoStandard, &data));
  const uint64_t time = (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  const pending_jobs::Identity identity{data.nFileSizeLow, time};
  EXPECT_EQ(*pending_jobs::IdentityOf(game(), "阿狸.zip"), identity);
  const std::vector<Job> expected = {JobFor(Kind::kRemove, "a.zip"), {Kind::kRemoveAll, "阿狸.zip", identity, game()},
                                     JobFor(Kind::kMoveToData, "a.zip")};
  EXPECT_EQ(pending_jobs::List(), expected);
  EXPECT_EQ(ReadBytes(Program("Config\\待办.txt")), pending_jobs::Serialize(expected));
  EXPECT_TRUE(ReadBytes(pending_jobs::File()).find("全部删除\t阿狸.zip\t" + std::to_string(identity.size) + "\t" +
                                                   std::to_string(time) + "\t" + game() + "\r\n") != std::string::npos);
}

TEST_F(PendingJobsTest, FileThatCannotBeReadOrWrittenStaysAsItWas) {
  AddPackage("a.zip");
  AddPackage("b.zip");
  ASSERT_TRUE(pending_jobs::Add(game(), Kind::kRemove, {"a.zip"}));
  const std::string before = ReadBytes(pending_jobs::File());
  SetFileAttributesA(pending_jobs::File().c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(pending_jobs::Add(game(), Kind::kRemove, {"b.zip"}));
  EXPECT_FALSE(pending_jobs::Cancel(game(), "a.zip"));
  EXPECT_FALSE(pending_jobs::Defer(ui_, game(), Kind::kRemove, {"b.zip"}));
  SetFileAttributesA(pending_jobs::File().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(pending_jobs::File()), before);
  // Held open by another program, the file cannot be read: writing the new
  // job alone would lose the one it holds.
  HANDLE held = CreateFileA(pending_jobs::File().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(pending_jobs::Add(game(), Kind::kRemove, {"b.zip"}));
  std::vector<Job> dropped;
  EXPECT_EQ(pending_jobs::NextRunnable(game(), dropped), std::vector<Job>{});
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(pending_jobs::File()), before);
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
}

TEST_F(PendingJobsTest, CancelDropsEveryJobOfThePackage) {
  for (const char* name : {"a.zip", "b.zip"}) AddPackage(name);
  ASSERT_TRUE(pending_jobs::Add(game(), Kind::kMoveToData, {"a.zip", "b.zip"}));
  ASSERT_TRUE(pending_jobs::Add(game(), Kind::kRemove, {"a.zip"}));
  pending_jobs::CancelCommand(ui_, game(), "A.zip");
  EXPECT_EQ(pending_jobs::List(), std::vector<Job>{JobFor(Kind::kMoveToData, "b.zip")});
  EXPECT_EQ(ui_.statuses(), std::vector<std::string>{pending_jobs::CancelledStatus("A.zip")});
  EXPECT_GE(ui_.refreshes(), 1);
  // The last job gone, the file goes too.
  EXPECT_TRUE(pending_jobs::Cancel(game(), "b.zip"));
  EXPECT_FALSE(FileExists(pending_jobs::File()));
  EXPECT_TRUE(pending_jobs::Cancel(game(), "b.zip"));
}

// A package replaced by another of the same name, rewritten, or gone is not
// the one the player meant: its job is dropped, not run.
TEST_F(PendingJobsTest, NextRunnableDropsJobsWhosePackageChangedOrWent) {
  for (const char* name : {"resized.zip", "retimed.zip", "gone.zip", "move.zip", "all1.zip", "all2.zip", "all3.zip",
                           "after.zip"}) {
    AddPackage(name);
  }
  const std::vector<Job> jobs = {JobFor(Kind::kRemove, "resized.zip"),  JobFor(Kind::kRemove, "retimed.zip"),
                                 JobFor(Kind::kRemove, "gone.zip"),     JobFor(Kind::kMoveToData, "move.zip"),
                                 JobFor(Kind::kRemoveAll, "all1.zip"),  JobFor(Kind::kRemoveAll, "all2.zip"),
                                 JobFor(Kind::kRemoveAll, "all3.zip"),  JobFor(Kind::kRemove, "after.zip")};
  Keep(jobs);
  AddPackage("resized.zip", "a package of another size");
  {
    HANDLE file = CreateFileA(Skin("retimed.zip").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME later = {};
    GetSystemTimeAsFileTime(&later);
    later.dwHighDateTime += 1;
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &later));
    CloseHandle(file);
  }
  DeleteFileA(Skin("gone.zip").c_str());
  DeleteFileA(Skin("all2.zip").c_str());

  std::vector<Job> dropped;
  EXPECT_EQ(pending_jobs::NextRunnable(game(), dropped), std::vector<Job>{jobs[3]});
  EXPECT_EQ(dropped, (std::vector<Job>{jobs[0], jobs[1], jobs[2]}));
  EXPECT_EQ(pending_jobs::List(), (std::vector<Job>(jobs.begin() + 3, jobs.end())));
  // Asked again without Finish: the same job.
  EXPECT_EQ(pending_jobs::NextRunnable(game(), dropped), std::vector<Job>{jobs[3]});
  ASSERT_TRUE(pending_jobs::Finish(jobs[3]));
  // The 全部删除 jobs in a row run as one; the gone one among them is dropped.
  dropped.clear();
  EXPECT_EQ(pending_jobs::NextRunnable(game(), dropped), (std::vector<Job>{jobs[4], jobs[6]}));
  EXPECT_EQ(dropped, std::vector<Job>{jobs[5]});
  EXPECT_EQ(pending_jobs::List(), (std::vector<Job>{jobs[4], jobs[6], jobs[7]}));
}

// Operations that record what they were asked and answer from a table.
struct FakeOperations {
  std::vector<std::string> calls;
  std::map<std::string, Outcome> answers;  // by package; kDone when absent
  std::function<void(const std::string&)> during;

  Outcome Answer(const std::string& call, std::string_view package) {
    calls.push_back(call);
    if (during) during(std::string(package));
    auto it = answers.find(std::string(package));
    return it == answers.end() ? Outcome::kDone : it->second;
  }
  pending_jobs::Operations Make() {
    pending_jobs::Operations ops;
    ops.remove = [this](packages::PackageUi&, std::string_view p) { return Answer("删除 " + std::string(p), p); };
    ops.moveToData = [this](packages::PackageUi&, std::string_view p) { return Answer("移至DATA " + std::string(p), p); };
    ops.removeAll = [this](packages::PackageUi&, const std::vector<std::string>& names) {
      std::string call = "全部删除";
      for (const std::string& n : names) call += " " + n;
      calls.push_back(call);
      std::vector<Outcome> outcomes;
      for (const std::string& n : names) outcomes.push_back(answers.count(n) ? answers[n] : Outcome::kDone);
      return outcomes;
    };
    return ops;
  }
};

TEST_F(PendingJobsTest, RunGoesThroughTheJobsInOrderAndSaysWhatItDid) {
  for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip"}) AddPackage(name);
  Keep({JobFor(Kind::kRemove, "a.zip"), JobFor(Kind::kMoveToData, "b.zip"), JobFor(Kind::kRemoveAll, "c.zip"),
        JobFor(Kind::kRemoveAll, "d.zip"), JobFor(Kind::kRemove, "e.zip")});
  AddPackage("e.zip", "replaced meanwhile by a longer package");
  FakeOperations fake;
  fake.answers["b.zip"] = Outcome::kFailed;
  pending_jobs::RunReport report = pending_jobs::Run(ui_, game(), fake.Make());
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"删除 a.zip", "移至DATA b.zip", "全部删除 c.zip d.zip"}));
  EXPECT_EQ(pending_jobs::List(), std::vector<Job>{});
  EXPECT_FALSE(report.blocked);
  EXPECT_EQ(report.done.size(), 3u);
  EXPECT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.dropped.size(), 1u);
  EXPECT_EQ(ui_.statuses(), std::vector<std::string>{pending_jobs::RunStatus(report)});
  EXPECT_EQ(pending_jobs::RunStatus(report),
            "游戏已结束，已完成待办：删除 a.zip、c.zip、d.zip。未能完成：移至DATA b.zip。"
            "皮肤包已改变或已不在，已取消待办：删除 e.zip");
  EXPECT_GE(ui_.refreshes(), 1);
}

// A job kept at one install never runs at another, even for a package of
// the same name, size and time there; back at its own folder it runs, and
// once that folder has gone it is dropped and said so.
TEST_F(PendingJobsTest, AJobRunsOnlyAtItsOwnGameFolder) {
  AddPackage("a.zip");
  ASSERT_TRUE(pending_jobs::Add(game(), Kind::kRemove, {"a.zip"}));
  const Job kept = pending_jobs::List().front();
  // Install B: the same package, to the byte and to the second.
  const std::string other = Outside("另一个游戏");
  ASSERT_TRUE(test_support::MakeFolders(other + "\\Game\\Skins"));
  ASSERT_TRUE(CopyFileA(Skin("a.zip").c_str(), (other + "\\Game\\Skins\\a.zip").c_str(), FALSE));
  ASSERT_EQ(pending_jobs::IdentityOf(other, "a.zip"), pending_jobs::IdentityOf(game(), "a.zip"));
  FakeOperations fake;
  pending_jobs::RunReport report = pending_jobs::Run(ui_, other, fake.Make());
  EXPECT_EQ(fake.calls, std::vector<std::string>{});
  EXPECT_EQ(pending_jobs::List(), std::vector<Job>{kept});
  EXPECT_EQ(pending_jobs::StateOf(pending_jobs::List(), other, "a.zip"), "");
  EXPECT_EQ(pending_jobs::StateOf(pending_jobs::List(), game(), "a.zip"), pending_jobs::kPendingRemoval);
  // Back at its own folder.
  pending_jobs::Run(ui_, game(), fake.Make());
  EXPECT_EQ(fake.calls, std::vector<std::string>{"删除 a.zip"});
  EXPECT_EQ(pending_jobs::List(), std::vector<Job>{});

  // Its folder deleted: dropped at the next run anywhere, with a line in
  // the status panel and one in the log.
  ASSERT_TRUE(pending_jobs::Add(game(), Kind::kMoveToData, {"a.zip"}));
  const Job orphan = pending_jobs::List().front();
  test_support::RemoveTree(game());
  ui_.Clear();
  report = pending_jobs::Run(ui_, other, fake.Make());
  EXPECT_EQ(report.gone, std::vector<Job>{orphan});
  EXPECT_EQ(pending_jobs::List(), std::vector<Job>{});
  EXPECT_EQ(ui_.statuses(), std::vector<std::string>{"游戏文件夹已不在，已取消待办：移至DATA a.zip"});
  EXPECT_EQ(fake.calls, std::vector<std::string>{"删除 a.zip"});
}

TEST_F(PendingJobsTest, RunStopsWhereTheGameBlocksAgain) {
  for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip"}) AddPackage(name);
  const std::vector<Job> jobs = {JobFor(Kind::kRemove, "a.zip"), JobFor(Kind::kRemoveAll, "b.zip"),
                                 JobFor(Kind::kRemoveAll, "c.zip"), JobFor(Kind::kRemove, "d.zip")};
  Keep(jobs);
  FakeOperations fake;
  fake.answers["b.zip"] = Outcome::kBlockedByGame;
  pending_jobs::RunReport report = pending_jobs::Run(ui_, game(), fake.Make());
  EXPECT_TRUE(report.blocked);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"删除 a.zip", "全部删除 b.zip c.zip"}));
  // What the game blocked waits in its place, before what never ran.
  EXPECT_EQ(pending_jobs::List(), (std::vector<Job>{jobs[1], jobs[3]}));
}

TEST_F(PendingJobsTest, NothingRunsWhileTheGameRunsAndACancelMeanwhileHolds) {
  for (const char* name : {"a.zip", "b.zip"}) AddPackage(name);
  Keep({JobFor(Kind::kRemove, "a.zip"), JobFor(Kind::kRemove, "b.zip")});
  FakeOperations fake;
  pending_jobs::RunReport report = pending_jobs::Run(ui_, game(), fake.Make(), [] { return true; });
  EXPECT_TRUE(report.blocked);
  EXPECT_EQ(fake.calls, std::vector<std::string>{});
  EXPECT_EQ(ui_.statuses(), std::vector<std::string>{});
  // The player cancels b while a runs: b is not run.
  fake.during = [this](const std::string&) { pending_jobs::Cancel(game(), "b.zip"); };
  pending_jobs::Run(ui_, game(), fake.Make(), [] { return false; });
  EXPECT_EQ(fake.calls, std::vector<std::string>{"删除 a.zip"});
  EXPECT_EQ(pending_jobs::List(), std::vector<Job>{});
}

TEST_F(PendingJobsTest, DeferredMessagesSayItOnce) {
  EXPECT_EQ(pending_jobs::DeferredMessage(Kind::kRemove, {"a.zip"}),
            "皮肤包“a.zip”正被游戏使用，现在无法删除。\r\n游戏结束后将自动完成。\r\n如要取消，请在右键菜单中选择“取消待办”。");
  EXPECT_EQ(pending_jobs::DeferredMessage(Kind::kRemoveAll, {"a.zip", "b.zip"}),
            "以下皮肤包正被游戏使用，现在无法删除：\r\n\r\na.zip\r\nb.zip\r\n\r\n游戏结束后将自动完成。\r\n"
            "如要取消，请在右键菜单中选择“取消待办”。");
  EXPECT_NE(pending_jobs::DeferredMessage(Kind::kMoveToData, {"a.zip"}).find("无法移至DATA。\r\n游戏结束后将自动完成。"),
            std::string::npos);
}

// The real removal through the jobs, against the stand-in game holding the
// package open: the delete waits, nothing of it changes meanwhile, and it is
// done once the game has ended.
pending_jobs::Outcome FromRemoval(skin_removal::Result result) {
  switch (result) {
    case skin_removal::Result::kRemoved:
      return Outcome::kDone;
    case skin_removal::Result::kHeld:
      return Outcome::kBlockedByGame;
    default:
      return Outcome::kFailed;
  }
}

pending_jobs::Operations RemovalOperations() {
  pending_jobs::Operations ops;
  ops.remove = [](packages::PackageUi& ui, std::string_view name) {
    Outcome outcome = FromRemoval(skin_removal::RemovePackage(ui, name));
    if (outcome == Outcome::kDone) character_snapshot::Restore(paths::GameFolder());
    return outcome;
  };
  ops.removeAll = [](packages::PackageUi& ui, const std::vector<std::string>& names) {
    std::vector<Outcome> outcomes;
    for (const std::string& name : names) outcomes.push_back(FromRemoval(skin_removal::RemovePackage(ui, name)));
    character_snapshot::Restore(paths::GameFolder());
    return outcomes;
  };
  return ops;
}

TEST_F(PendingJobsTest, RemovalsTheGameBlocksAreDoneWhenItEnds) {
  for (const char* name : {"a.zip", "b.zip", "c.zip"}) {
    AddPackage(name);
    ASSERT_TRUE(mount_list::Edit(game(), [&](const std::string& t) { return mount_list::AppendMountLine(t, name) + "\r\n"; }));
  }
  test_support::StandInGame stand(Game("Game\\" + std::string(test_support::StandInGame::kGameProgram)));
  ASSERT_TRUE(stand.Start({Skin("a.zip"), Skin("b.zip")}));
  auto running = [&] { return stand.Running(); };

  // 删除 of a and 全部删除: what can be done now is done, the rest waits.
  ASSERT_EQ(skin_removal::RemovePackage(ui_, "a.zip"), skin_removal::Result::kHeld);
  ASSERT_TRUE(pending_jobs::Defer(ui_, game(), Kind::kRemove, {"a.zip"}));
  std::vector<Outcome> now = RemovalOperations().removeAll(ui_, {"b.zip", "c.zip"});
  ASSERT_EQ(now, (std::vector<Outcome>{Outcome::kBlockedByGame, Outcome::kDone}));
  ASSERT_TRUE(pending_jobs::Defer(ui_, game(), Kind::kRemoveAll, {"b.zip"}));
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{pending_jobs::DeferredMessage(Kind::kRemove, {"a.zip"}), packages::kInfoBox},
                                             {pending_jobs::DeferredMessage(Kind::kRemoveAll, {"b.zip"}), packages::kInfoBox}}));
  const std::vector<Job> jobs = pending_jobs::List();
  EXPECT_EQ(pending_jobs::StateOf(jobs, game(), "a.zip"), pending_jobs::kPendingRemoval);
  EXPECT_EQ(pending_jobs::StateOf(jobs, game(), "b.zip"), pending_jobs::kPendingRemoval);
  EXPECT_FALSE(FileExists(Skin("c.zip")));
  const std::string listWhileRunning = ReadBytes(MountList());
  EXPECT_TRUE(mount_list::IsMounted(listWhileRunning, "a.zip"));
  EXPECT_TRUE(mount_list::IsMounted(listWhileRunning, "b.zip"));

  // While the game runs nothing is tried.
  EXPECT_TRUE(pending_jobs::Run(ui_, game(), RemovalOperations(), running).blocked);
  EXPECT_TRUE(FileExists(Skin("a.zip")));
  ASSERT_TRUE(stand.End());
  ui_.Clear();
  pending_jobs::RunReport report = pending_jobs::Run(ui_, game(), RemovalOperations(), running);
  EXPECT_FALSE(report.blocked);
  EXPECT_EQ(report.done.size(), 2u);
  EXPECT_FALSE(FileExists(Skin("a.zip")));
  EXPECT_FALSE(FileExists(Skin("b.zip")));
  EXPECT_EQ(ReadBytes(MountList()), "Aatrox.zip\r\nYasuo.zip\r\n");
  EXPECT_EQ(pending_jobs::List(), std::vector<Job>{});
  EXPECT_EQ(ui_.statuses().back(), "游戏已结束，已完成待办：删除 a.zip、b.zip");
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
}

// A game killed (not ended) lets go of its files as well; the jobs kept in
// the file are what a restarted program runs.
TEST_F(PendingJobsTest, JobsKeptSurviveAndRunAfterTheGameIsKilled) {
  AddPackage("a.zip");
  test_support::StandInGame stand(Game("Game\\" + std::string(test_support::StandInGame::kGameProgram)));
  ASSERT_TRUE(stand.Start({Skin("a.zip")}));
  ASSERT_EQ(skin_removal::RemovePackage(ui_, "a.zip"), skin_removal::Result::kHeld);
  ASSERT_TRUE(pending_jobs::Add(game(), Kind::kRemove, {"a.zip"}));
  const std::string kept = ReadBytes(pending_jobs::File());
  stand.Kill();
  // What a fresh start reads.
  EXPECT_EQ(pending_jobs::Parse(kept), pending_jobs::List());
  pending_jobs::Run(ui_, game(), RemovalOperations(), [&] { return stand.Running(); });
  EXPECT_FALSE(FileExists(Skin("a.zip")));
  EXPECT_FALSE(FileExists(pending_jobs::File()));
}

// --- killed while it changes the file -----------------------------------------

std::string ReadyEventName(DWORD pid) { return "mumian-pending-kill-ready-" + std::to_string(pid); }

constexpr int kChurnPackages = 6;

std::string ChurnPackage(int i) { return "包" + std::to_string(i) + ".zip"; }

// Child mode: keeps, cancels and runs jobs in a loop until it is killed.
int RunChurn(const std::string& program, const std::string& game, unsigned seed) {
  paths::SetProgramFolder(program);
  paths::SetGameFolder(game);
  test_packages::FakeUi ui;
  std::mt19937 random(seed);
  pending_jobs::Operations ops;
  ops.remove = [](packages::PackageUi&, std::string_view) { return Outcome::kDone; };
  ops.moveToData = [](packages::PackageUi&, std::string_view) { return Outcome::kDone; };
  ops.removeAll = [](packages::PackageUi&, const std::vector<std::string>& n) {
    return std::vector<Outcome>(n.size(), Outcome::kBlockedByGame);
  };
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ReadyEventName(GetCurrentProcessId()).c_str());
  if (ready) SetEvent(ready);
  for (;;) {
    int choice = static_cast<int>(random() % 4);
    std::string package = ChurnPackage(static_cast<int>(random() % kChurnPackages));
    if (choice == 0) {
      pending_jobs::Add(game, static_cast<Kind>(random() % 3), {package});
    } else if (choice == 1) {
      pending_jobs::Cancel(game, package);
    } else if (choice == 2) {
      pending_jobs::Run(ui, game, ops);
    } else {
      pending_jobs::Add(game, Kind::kRemoveAll, {package, ChurnPackage(static_cast<int>(random() % kChurnPackages))});
    }
  }
}

// Whatever moment the kill lands in, the file is whole: every line a job the
// program wrote, none torn, and it reads back as it was written.
TEST_F(PendingJobsTest, KilledWhileChangingTheFileLeavesItWhole) {
  for (int i = 0; i < kChurnPackages; ++i) AddPackage(ChurnPackage(i));
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::mt19937 random(20261217);
  int roundsWithJobs = 0;
  for (int round = 0; round < 12; ++round) {
    std::string commandLine =
        "\"" + std::string(self) + "\" --churn \"" + program() + "\" \"" + game() + "\" " + std::to_string(random());
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(test_support::StartChild(self, commandLine, CREATE_SUSPENDED | DETACHED_PROCESS, FALSE, nullptr, &pi))
        << "round " << round << ", error " << GetLastError();
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ReadyEventName(pi.dwProcessId).c_str());
    ResumeThread(pi.hThread);
    HANDLE waitFor[] = {ready, pi.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, waitFor, FALSE, 20000), WAIT_OBJECT_0) << "child did not start";
    CloseHandle(ready);
    Sleep(50 + static_cast<DWORD>(random() % 400));
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    const std::string bytes = ReadBytes(pending_jobs::File());
    const std::vector<Job> jobs = pending_jobs::Parse(bytes);
    ASSERT_EQ(pending_jobs::Serialize(jobs), bytes) << "torn or foreign line after kill " << round;
    for (const Job& job : jobs) {
      ASSERT_EQ(job.identity, *pending_jobs::IdentityOf(game(), job.package)) << "round " << round;
    }
    if (!jobs.empty()) ++roundsWithJobs;
  }
  EXPECT_GT(roundsWithJobs, 3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--churn") {
    return RunChurn(argv[2], argv[3], static_cast<unsigned>(std::stoul(argv[4])));
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
