// 找出问题皮肤 in the game folder: what a start saves and mounts, answers
// that lead to the package, what the end puts back, packages deleted,
// paused or taken away meanwhile, a start after the program ended (or was
// killed half way through a write), and the 方案 commands held back.
#include "packages/culprit_search_run.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>

#include "base/mount_list.h"
#include "packages/culprit_search.h"
#include "packages/lost_mounts.h"
#include "packages/mount_sets.h"
#include "packages/mount_switch.h"
#include "packages/operation_queue.h"
#include "packages/package_commands.h"
#include "tests/packages/package_fixture.h"
#include "tests/support/named_case.h"

namespace {

using culprit_run::Action;
using culprit_run::Report;
using Stage = culprit_run::Report::Stage;
using test_packages::Shown;
using test_support::FileExists;
using test_support::ReadBytes;
using test_support::WriteBytes;

const std::vector<std::string> kPackages = {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip"};
constexpr std::string_view kGameLines = "Aatrox.zip\r\nYasuo.zip\r\n";
// The list before the search: the game's lines, then the five packages.
const std::string kBefore =
    std::string(kGameLines) + "Skins\\a.zip\r\nSkins\\b.zip\r\nSkins\\c.zip\r\nSkins\\d.zip\r\nSkins\\e.zip";

std::string Without(std::string list, std::string_view package) { return mount_list::RemoveMountLine(list, package); }

class CulpritSearchRunTest : public test_packages::PackageTest {
 protected:
  void SetUp() override {
    // As the program runs: its writes of the list are recorded, so that a
    // list the game rewrote can be told from the player's own pause.
    mount_list::SetRecordFile(lost_mounts::RecordFile());
    for (const std::string& name : kPackages) ASSERT_TRUE(WriteBytes(Skin(name), "PK package " + name));
    ASSERT_TRUE(WriteBytes(MountList(), kBefore));
  }
  void TearDown() override { mount_list::SetRecordFile(""); }

  std::vector<std::string> Mounted() const { return mount_list::MountedPackages(ReadBytes(MountList())); }
  std::set<std::string> MountedSet() const {
    std::vector<std::string> mounted = Mounted();
    return {mounted.begin(), mounted.end()};
  }
  bool Breaks(const std::vector<std::string>& culprits) const {
    const std::vector<std::string> mounted = Mounted();
    return std::all_of(culprits.begin(), culprits.end(), [&](const std::string& c) {
      return std::find(mounted.begin(), mounted.end(), c) != mounted.end();
    });
  }
  // Answers as the game would after each round, until the search stops
  // asking.
  Report Play(Report report, const std::vector<std::string>& culprits) {
    for (int round = 0; report.stage == Stage::kRunning && round < 20; ++round) {
      report = culprit_run::Answer(ui_, Breaks(culprits));
    }
    return report;
  }
  Report StartClean() {
    Report report = culprit_run::Start(ui_);
    ui_.Clear();
    return report;
  }
  // The state file with a line put in after its first three (the game
  // folder and the set), as a program killed in the middle of a write
  // leaves it.
  void MarkWriting(std::string_view what) {
    std::string state = ReadBytes(culprit_run::File());
    size_t at = 0;
    for (int line = 0; line < 3; ++line) at = state.find("\r\n", at) + 2;
    state.insert(at, "正在写入\t" + std::string(what) + "\r\n");
    ASSERT_TRUE(WriteBytes(culprit_run::File(), state));
  }
};

// The five mounted packages become the set 排查前, the first half of them
// stays mounted (the game's lines as they were), and the state names the
// game folder and the set.
TEST_F(CulpritSearchRunTest, StartKeepsWhatIsMountedAsASetAndMountsTheFirstHalf) {
  const Report report = culprit_run::Start(ui_);
  EXPECT_EQ(report.stage, Stage::kRunning);
  EXPECT_EQ(report.status, "排查中：第 1 轮，最多还需 4 轮");
  EXPECT_TRUE(report.newRound);
  EXPECT_EQ(mount_sets::PackagesOf("排查前"), kPackages);
  EXPECT_EQ(ReadBytes(MountList()), std::string(kGameLines) + "Skins\\a.zip\r\nSkins\\b.zip\r\nSkins\\c.zip");
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{culprit_run::StartedMessage(3, 5, "排查前"), packages::kInfoBox}}));
  EXPECT_NE(ui_.shown()[0].text.find(culprit_run::kStartTheGame), std::string::npos);
  EXPECT_EQ(ReadBytes(culprit_run::File()).rfind("#找出问题皮肤\t1\r\n游戏目录\t" + game() +
                                                     "\r\n方案\t排查前\r\n#问题皮肤排查\t1\r\n皮肤包\ta.zip\r\n",
                                                 0),
            0u);
  EXPECT_TRUE(culprit_run::Running(game()));
  // The status panel shows the round, not "已保存方案".
  EXPECT_EQ(ui_.statuses().back(), "");
}

// A set the player saved under the name is never replaced.
TEST_F(CulpritSearchRunTest, StartTakesTheNextFreeSetName) {
  ASSERT_TRUE(WriteBytes(MountList(), "Skins\\a.zip"));
  mount_sets::Save(ui_, "排查前");
  ASSERT_TRUE(WriteBytes(MountList(), kBefore));
  ui_.Clear();
  culprit_run::Start(ui_);
  EXPECT_EQ(mount_sets::PackagesOf("排查前"), std::vector<std::string>{"a.zip"});
  EXPECT_EQ(mount_sets::PackagesOf("排查前2"), kPackages);
  EXPECT_EQ(ui_.shown()[0].text, culprit_run::StartedMessage(3, 5, "排查前2"));
}

struct SetNameCase : test_support::NamedCase {
  std::vector<std::string> taken;
  const char* free;
};

class CulpritSetNames : public testing::TestWithParam<SetNameCase> {};

TEST_P(CulpritSetNames, AreTheFirstNoSetHas) {
  EXPECT_EQ(culprit_run::FreeSetName(GetParam().taken), GetParam().free);
}

INSTANTIATE_TEST_SUITE_P(Cases, CulpritSetNames,
                         testing::Values(SetNameCase{{"NoSets"}, {}, "排查前"},
                                         SetNameCase{{"OthersOnly"}, {"团战", "排位"}, "排查前"},
                                         SetNameCase{{"Taken"}, {"排查前"}, "排查前2"},
                                         SetNameCase{{"TwoTaken"}, {"排查前2", "排查前"}, "排查前3"},
                                         SetNameCase{{"OnlyTheSecond"}, {"排查前2"}, "排查前"}),
                         test_support::CaseName());

// A start that cannot go ahead leaves no set, no state and the list as it
// was, and says why.
struct RefusedStartCase : test_support::NamedCase {
  const char* list;
  bool readOnly;
  std::string_view told;
  unsigned flags;
};

class CulpritStartRefusals : public test_packages::PackageTest, public testing::WithParamInterface<RefusedStartCase> {};

TEST_P(CulpritStartRefusals, ChangeNothing) {
  for (const std::string& name : kPackages) ASSERT_TRUE(WriteBytes(Skin(name), "PK"));
  ASSERT_TRUE(WriteBytes(MountList(), GetParam().list));
  if (GetParam().readOnly) SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_READONLY);
  const Report report = culprit_run::Start(ui_);
  SetFileAttributesA(MountList().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(report.stage, Stage::kNone);
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(GetParam().told), GetParam().flags}}));
  EXPECT_EQ(ReadBytes(MountList()), GetParam().list);
  EXPECT_EQ(mount_sets::Names(), std::vector<std::string>{});
  EXPECT_FALSE(FileExists(culprit_run::File()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CulpritStartRefusals,
    testing::Values(RefusedStartCase{{"OnePackageMounted"}, "Aatrox.zip\r\nSkins\\a.zip", false, culprit_run::kTooFew,
                                     packages::kInfoBox},
                    // A line whose archive is gone counts for nothing.
                    RefusedStartCase{{"OneOfTwoMissing"}, "Skins\\a.zip\r\nSkins\\gone.zip", false,
                                     culprit_run::kTooFew, packages::kInfoBox},
                    RefusedStartCase{{"ListReadOnly"}, "Skins\\a.zip\r\nSkins\\b.zip", true, culprit_run::kListFailed,
                                     packages::kErrorBox}),
    test_support::CaseName());

TEST_F(CulpritSearchRunTest, OnlyOneSearchRunsAtATime) {
  StartClean();
  const std::string list = ReadBytes(MountList());
  const Report report = culprit_run::Start(ui_);
  EXPECT_EQ(report.stage, Stage::kRunning);
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{std::string(culprit_run::kAlreadyRunning), packages::kInfoBox}}));
  EXPECT_EQ(ReadBytes(MountList()), list);
  EXPECT_EQ(mount_sets::Names(), std::vector<std::string>{"排查前"});
}

// The answers lead to the package; at the end every other package is back
// as it was (the list byte for byte where nothing else changed), the
// culprit as the player chose, and the search is over.
struct EndCase : test_support::NamedCase {
  Action action;
  bool remove;  // 删除它: the normal delete after the put-back
  bool culpritMounted;  // without remove: the list byte for byte
  bool culpritKept;
};

class CulpritEnds : public CulpritSearchRunTest, public testing::WithParamInterface<EndCase> {};

TEST_P(CulpritEnds, PutEveryOtherPackageBack) {
  Report report = Play(StartClean(), {"d.zip"});
  ASSERT_EQ(report.stage, Stage::kFinished);
  EXPECT_EQ(report.culprits, std::vector<std::string>{"d.zip"});
  EXPECT_EQ(report.result, "问题由以下皮肤包引起：\r\n\r\nd.zip");
  EXPECT_TRUE(culprit_run::Running(game()));
  ui_.Clear();

  if (GetParam().remove) {
    package_commands::CulpritAction(ui_, GetParam().action, {"d.zip"});
    operation_queue::WaitIdle();
  } else {
    EXPECT_EQ(culprit_run::End(ui_, GetParam().action).stage, Stage::kNone);
  }
  if (GetParam().remove) {
    // The delete writes the list its own way: what it mounts is what counts.
    EXPECT_EQ(MountedSet(), (std::set<std::string>{"a.zip", "b.zip", "c.zip", "e.zip"}));
  } else {
    EXPECT_EQ(ReadBytes(MountList()), GetParam().culpritMounted ? kBefore : Without(kBefore, "d.zip"));
  }
  EXPECT_EQ(FileExists(Skin("d.zip")), GetParam().culpritKept);
  EXPECT_FALSE(FileExists(culprit_run::File()));
  EXPECT_FALSE(culprit_run::Running(game()));
  EXPECT_EQ(mount_sets::PackagesOf("排查前"), kPackages);
  if (GetParam().action == Action::kPause) {
    EXPECT_EQ(ui_.statuses().back(), culprit_run::PausedStatus({"d.zip"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CulpritEnds,
                         testing::Values(EndCase{{"Neither"}, Action::kNone, false, true, true},
                                         EndCase{{"Pause"}, Action::kPause, false, false, true},
                                         EndCase{{"Delete"}, Action::kNone, true, false, false}),
                         test_support::CaseName());

// Every round's count of games left holds, for one culprit and for a pair
// that breaks the game only together.
struct CulpritCase : test_support::NamedCase {
  std::vector<std::string> culprits;
  const char* result;
};

class CulpritsFound : public CulpritSearchRunTest, public testing::WithParamInterface<CulpritCase> {};

TEST_P(CulpritsFound, AreNamed) {
  Report report = StartClean();
  size_t games = 0;
  while (report.stage == Stage::kRunning && games < 30) {
    ++games;
    report = culprit_run::Answer(ui_, Breaks(GetParam().culprits));
  }
  ASSERT_EQ(report.stage, Stage::kFinished);
  EXPECT_EQ(report.culprits, GetParam().culprits);
  EXPECT_EQ(report.result, GetParam().result);
  if (GetParam().culprits.size() == 1) {
    EXPECT_LE(games, 4u);
  }
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CulpritsFound,
    testing::Values(CulpritCase{{"First"}, {"a.zip"}, "问题由以下皮肤包引起：\r\n\r\na.zip"},
                    CulpritCase{{"Last"}, {"e.zip"}, "问题由以下皮肤包引起：\r\n\r\ne.zip"},
                    CulpritCase{{"PairAcrossHalves"}, {"b.zip", "d.zip"},
                                "问题由以下皮肤包共同引起：\r\n\r\nb.zip\r\nd.zip"}),
    test_support::CaseName());

// The problem stays with none of the packages mounted: nothing to name,
// everything back at once, and the player told why.
TEST_F(CulpritSearchRunTest, ProblemWithoutThePackagesPutsEverythingBack) {
  Report report = StartClean();
  for (int round = 0; report.stage == Stage::kRunning && round < 20; ++round) report = culprit_run::Answer(ui_, true);
  EXPECT_EQ(report.stage, Stage::kNone);
  EXPECT_EQ(ReadBytes(MountList()), kBefore);
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{culprit_run::EndedWithoutCulpritMessage(
                                                  "不挂载任何参与排查的皮肤包时问题依然存在，它不是这些皮肤包引起的。"),
                                              packages::kInfoBox}}));
  EXPECT_FALSE(FileExists(culprit_run::File()));
}

// 结束排查 after a round: the list as before, byte for byte; the set stays.
TEST_F(CulpritSearchRunTest, StoppingMidwayPutsEverythingBack) {
  Report report = culprit_run::Answer(ui_, true);
  EXPECT_EQ(report.stage, Stage::kNone);  // no search yet: nothing happens
  StartClean();
  report = culprit_run::Answer(ui_, true);
  ASSERT_EQ(report.stage, Stage::kRunning);
  EXPECT_EQ(report.status.rfind("排查中：第 2 轮", 0), 0u);
  EXPECT_NE(ReadBytes(MountList()), kBefore);
  EXPECT_EQ(culprit_run::End(ui_, Action::kNone).stage, Stage::kNone);
  EXPECT_EQ(ReadBytes(MountList()), kBefore);
  EXPECT_EQ(ui_.statuses().back(), culprit_run::kEnded);
  EXPECT_FALSE(FileExists(culprit_run::File()));
  EXPECT_EQ(mount_sets::PackagesOf("排查前"), kPackages);
}

// What the player (or the game) did between two rounds. The first round
// mounts a, b and c.
enum class Change { kDeleteMounted, kPauseMounted, kDeleteUnmounted, kGameRewroteTheList, kImport };

struct MeanwhileCase : test_support::NamedCase {
  Change change;
  bool answerTaken;
  std::vector<Shown> told;
  std::set<std::string> mountedAtTheEnd;
};

class CulpritMeanwhile : public CulpritSearchRunTest, public testing::WithParamInterface<MeanwhileCase> {};

TEST_P(CulpritMeanwhile, IsHandledAndSaid) {
  StartClean();
  ASSERT_EQ(Mounted(), (std::vector<std::string>{"a.zip", "b.zip", "c.zip"}));
  auto unmount = [&](const char* name) {
    ASSERT_TRUE(mount_list::Edit(game(), [&](const std::string& loaded) { return Without(loaded, name); }));
  };
  switch (GetParam().change) {
    case Change::kDeleteMounted:
      unmount("a.zip");
      ASSERT_TRUE(DeleteFileA(Skin("a.zip").c_str()));
      break;
    case Change::kPauseMounted:
      mount_switch::Pause(ui_, "a.zip");
      break;
    case Change::kDeleteUnmounted:
      ASSERT_TRUE(DeleteFileA(Skin("d.zip").c_str()));
      break;
    case Change::kGameRewroteTheList:
      ASSERT_TRUE(WriteBytes(MountList(), kGameLines));
      break;
    case Change::kImport:
      ASSERT_TRUE(WriteBytes(Skin("f.zip"), "PK"));
      ASSERT_TRUE(mount_list::Edit(game(), [](const std::string& loaded) {
        return mount_list::AppendMountLine(loaded, "f.zip");
      }));
      break;
  }
  ui_.Clear();
  const Report report = culprit_run::Answer(ui_, false);
  ASSERT_EQ(report.stage, Stage::kRunning);
  EXPECT_EQ(report.status.rfind(GetParam().answerTaken ? "排查中：第 2 轮" : "排查中：第 1 轮", 0), 0u)
      << report.status;
  EXPECT_EQ(ui_.shown(), GetParam().told);
  // Whatever the search mounts now, a package taken out is not among it,
  // and one imported stays mounted.
  const std::set<std::string> mounted = MountedSet();
  if (GetParam().change == Change::kPauseMounted || GetParam().change == Change::kDeleteMounted) {
    EXPECT_EQ(mounted.count("a.zip"), 0u);
  }
  if (GetParam().change == Change::kImport) {
    EXPECT_EQ(mounted.count("f.zip"), 1u);
  }

  EXPECT_EQ(culprit_run::End(ui_, Action::kNone).stage, Stage::kNone);
  EXPECT_EQ(MountedSet(), GetParam().mountedAtTheEnd);
  EXPECT_EQ(ReadBytes(MountList()).rfind(kGameLines, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CulpritMeanwhile,
    testing::Values(
        MeanwhileCase{{"DeletedWhileMounted"},
                      Change::kDeleteMounted,
                      false,
                      {{culprit_run::TakenOutMessage({"a.zip"}, true), packages::kInfoBox}},
                      {"b.zip", "c.zip", "d.zip", "e.zip"}},
        MeanwhileCase{{"PausedWhileMounted"},
                      Change::kPauseMounted,
                      false,
                      {{culprit_run::TakenOutMessage({"a.zip"}, true), packages::kInfoBox}},
                      {"b.zip", "c.zip", "d.zip", "e.zip"}},
        MeanwhileCase{{"DeletedWhileNotMounted"},
                      Change::kDeleteUnmounted,
                      true,
                      {{culprit_run::TakenOutMessage({"d.zip"}, false), packages::kInfoBox}},
                      {"a.zip", "b.zip", "c.zip", "e.zip"}},
        // The game's update took every line of the program's: the round is
        // mounted again and played again.
        MeanwhileCase{{"GameRewroteTheList"},
                      Change::kGameRewroteTheList,
                      false,
                      {{culprit_run::LostMessage(true), packages::kInfoBox}},
                      {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip"}},
        MeanwhileCase{{"Imported"}, Change::kImport, true, {}, {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip", "f.zip"}}),
    test_support::CaseName());

// A start of the program: the search of this game folder goes on, a write
// a kill cut off is done again, another game folder's search waits for it,
// and a damaged state is said once and goes.
enum class Left { kThisGame, kOtherGame, kDamaged, kKilledInARound, kKilledInThePutBack };

struct ResumeCase : test_support::NamedCase {
  Left left;
  Stage stage;
  const char* list;     // what the list is after the start; nullptr: as before it
  bool stateKept;
  bool damagedSaid;
};

class CulpritResumes : public CulpritSearchRunTest, public testing::WithParamInterface<ResumeCase> {};

TEST_P(CulpritResumes, AsTheStateSays) {
  StartClean();
  switch (GetParam().left) {
    case Left::kThisGame:
      break;
    case Left::kOtherGame: {
      std::string state = ReadBytes(culprit_run::File());
      const std::string other = "游戏目录\tD:\\别的游戏\r\n";
      state.replace(state.find("游戏目录"), state.find("\r\n方案") + 2 - state.find("游戏目录"), other);
      ASSERT_TRUE(WriteBytes(culprit_run::File(), state));
      break;
    }
    case Left::kDamaged: {
      std::string state = ReadBytes(culprit_run::File());
      const std::string second = "皮肤包\tb.zip";
      state.replace(state.find(second), second.size(), "皮肤包\ta.zip");  // a package twice
      ASSERT_TRUE(WriteBytes(culprit_run::File(), state));
      break;
    }
    case Left::kKilledInARound:
      // The state says the round's set is being written; the list never got it.
      MarkWriting("下一轮");
      ASSERT_TRUE(WriteBytes(MountList(), kBefore));
      break;
    case Left::kKilledInThePutBack:
      MarkWriting("结束");
      break;
  }
  const std::string list = ReadBytes(MountList());
  const std::string state = ReadBytes(culprit_run::File());
  ui_.Clear();
  const Report report = culprit_run::Resume(ui_);
  EXPECT_EQ(report.stage, GetParam().stage);
  EXPECT_EQ(ReadBytes(MountList()), GetParam().list ? std::string(GetParam().list) : list);
  EXPECT_EQ(FileExists(culprit_run::File()), GetParam().stateKept);
  if (GetParam().damagedSaid) {
    EXPECT_EQ(ui_.shown(), (std::vector<Shown>{{culprit_run::DamagedMessage("排查前"), packages::kErrorBox}}));
  } else {
    EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  }
  if (GetParam().stage == Stage::kRunning) {
    EXPECT_EQ(report.status, "排查中：第 1 轮，最多还需 4 轮");
    EXPECT_EQ(ReadBytes(culprit_run::File()).find("正在写入"), std::string::npos);
  }
  if (GetParam().left == Left::kOtherGame) {
    EXPECT_EQ(ReadBytes(culprit_run::File()), state);
  }
}

const std::string kFirstRound = std::string(kGameLines) + "Skins\\a.zip\r\nSkins\\b.zip\r\nSkins\\c.zip";

INSTANTIATE_TEST_SUITE_P(
    Cases, CulpritResumes,
    testing::Values(ResumeCase{{"ThisGameFolder"}, Left::kThisGame, Stage::kRunning, nullptr, true, false},
                    ResumeCase{{"AnotherGameFolder"}, Left::kOtherGame, Stage::kNone, nullptr, true, false},
                    ResumeCase{{"Damaged"}, Left::kDamaged, Stage::kNone, nullptr, false, true},
                    ResumeCase{{"KilledInARound"}, Left::kKilledInARound, Stage::kRunning, kFirstRound.c_str(), true,
                               false},
                    ResumeCase{{"KilledInThePutBack"}, Left::kKilledInThePutBack, Stage::kNone, kBefore.c_str(), false,
                               false}),
    test_support::CaseName());

// A search found its package and the program ended before the player
// chose: the next start asks again, with the last set still mounted.
TEST_F(CulpritSearchRunTest, FinishedSearchIsAskedAboutAgainAfterAStart) {
  const Report played = Play(StartClean(), {"b.zip"});
  ASSERT_EQ(played.stage, Stage::kFinished);
  const std::string list = ReadBytes(MountList());
  const Report report = culprit_run::Resume(ui_);
  EXPECT_EQ(report.stage, Stage::kFinished);
  EXPECT_EQ(report.culprits, std::vector<std::string>{"b.zip"});
  EXPECT_EQ(ReadBytes(MountList()), list);
}

// While a search runs, the sets would undo what it mounted: 保存当前方案,
// 删除方案 and every set say so and do nothing; once it has ended they
// work again.
TEST_F(CulpritSearchRunTest, SetsWaitForTheSearchToEnd) {
  StartClean();
  const std::string list = ReadBytes(MountList());
  package_commands::ApplySet(ui_, "排查前");
  package_commands::SaveSet(ui_, "新方案");
  package_commands::RemoveSet(ui_, "排查前");
  operation_queue::WaitIdle();
  const Shown refused{std::string(culprit_run::kSetsRefused), packages::kInfoBox};
  EXPECT_EQ(ui_.shown(), (std::vector<Shown>{refused, refused, refused}));
  EXPECT_EQ(ReadBytes(MountList()), list);
  EXPECT_EQ(mount_sets::Names(), std::vector<std::string>{"排查前"});

  culprit_run::End(ui_, Action::kNone);
  ASSERT_TRUE(WriteBytes(MountList(), std::string(kGameLines) + "Skins\\a.zip"));
  ui_.Clear();
  package_commands::ApplySet(ui_, "排查前");
  operation_queue::WaitIdle();
  EXPECT_EQ(ui_.shown(), std::vector<Shown>{});
  EXPECT_EQ(ReadBytes(MountList()), kBefore);
}

}  // namespace
