// 工具 → 找出问题皮肤… end to end, against a stand-in game that crashes
// whenever a given package (or pair) is mounted: the player plays a game
// each round and answers "问题还在吗？" by what the game did, the program
// is killed in the middle and goes on where it was, and at the end the
// culprit is named and every other package is mounted as before.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/button_choice_dialog.h"
#include "app/command_ids.h"
#include "tests/driver/program_driver.h"
#include "tests/support/stand_in_game.h"

namespace {

using driver::Program;
using driver::Sandbox;
using test_support::ReadBytes;
using test_support::StandInGame;

constexpr int kStillThere = button_choice_dialog::kFirstButtonId;
constexpr int kGone = button_choice_dialog::kFirstButtonId + 1;
constexpr int kPauseIt = button_choice_dialog::kFirstButtonId;
constexpr int kNeither = button_choice_dialog::kFirstButtonId + 2;

const std::string kBefore = std::string(driver::kDefaultMountList) +
                            "Skins\\a.zip\r\nSkins\\b.zip\r\nSkins\\c.zip\r\nSkins\\d.zip\r\nSkins\\e.zip";

// One of the search's own dialogs on screen: its handle and its text.
struct Shown {
  HWND dialog = nullptr;
  std::string text;
};

class CulpritSearchProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
    for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip"}) {
      sandbox_.AddPackageFile(name, std::string("PK ") + name);
    }
    ASSERT_TRUE(test_support::WriteBytes(sandbox_.MountListPath(), kBefore));
    game_ = std::make_unique<StandInGame>(sandbox_.GamePath("Game\\" + std::string(StandInGame::kGameProgram)));
  }
  void StartReady() {
    ASSERT_TRUE(program_.Start());
    ASSERT_TRUE(program_.WaitReady());
  }
  bool WaitStatus(const std::string& start) {
    return driver::WaitFor([&] { return program_.StatusText().rfind(start, 0) == 0; }, 20000);
  }
  std::string Round(int round) { return "排查中：第 " + std::to_string(round) + " 轮"; }
  // The next question or result of the search, once it is up.
  std::optional<Shown> WaitSearchDialog(DWORD ms = 20000) {
    Shown shown;
    bool up = driver::WaitFor(
        [&] {
          for (HWND box : program_.MessageBoxes()) {
            if (!GetDlgItem(box, button_choice_dialog::kFirstButtonId)) continue;
            char text[2048] = {};
            GetDlgItemTextA(box, button_choice_dialog::kTextId, text, sizeof text);
            shown = {box, text};
            return true;
          }
          return false;
        },
        ms);
    if (!up) return std::nullopt;
    return shown;
  }
  // 工具 → 找出问题皮肤…, agreed to; the first set is mounted.
  void StartTheSearch() {
    program_.Command(cmd::kFindCulprit);
    auto intro = program_.WaitMessageBox();
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->caption, "找出问题皮肤");
    EXPECT_TRUE(intro->hasOk && intro->hasCancel);
    ASSERT_TRUE(program_.Press(intro->hwnd, IDOK));
    auto started = program_.WaitMessageBox(15000);
    ASSERT_TRUE(started);
    EXPECT_NE(started->text.find("请启动游戏，看看问题是否还在。"), std::string::npos) << started->text;
    ASSERT_TRUE(program_.Press(started->hwnd, IDOK));
    ASSERT_TRUE(WaitStatus(Round(1)));
  }
  // One game with the set mounted now: started, seen running by the
  // program, ended; whether it crashed.
  bool PlayAGame(const std::vector<std::string>& culprits) {
    EXPECT_TRUE(game_->StartBreakingWith(culprits));
    EXPECT_TRUE(WaitStatus("游戏运行中"));
    EXPECT_TRUE(game_->End());
    std::optional<DWORD> code = game_->ExitCode();
    EXPECT_TRUE(code);
    return code == 1u;
  }
  // Plays and answers round after round from `round` on until the result
  // comes, which is returned (open). Before the round `restartBefore`, the
  // program is killed and started again.
  std::optional<Shown> PlayToTheEnd(const std::vector<std::string>& culprits, int round, int restartBefore = 0) {
    for (; round < 15; ++round) {
      if (round == restartBefore) {
        program_.Kill();
        StartReady();
        EXPECT_TRUE(WaitStatus(Round(round))) << program_.StatusText();
      }
      const bool crashed = PlayAGame(culprits);
      std::optional<Shown> question = WaitSearchDialog();
      if (!question) return std::nullopt;
      EXPECT_EQ(question->text.rfind("问题还在吗？", 0), 0u) << question->text;
      EXPECT_TRUE(program_.Press(question->dialog, crashed ? kStillThere : kGone));
      // The next set is mounted once the round's number moves on, or the
      // result comes.
      std::optional<Shown> next;
      driver::WaitFor(
          [&] {
            if (program_.StatusText().find(Round(round + 1)) != std::string::npos) return true;
            next = WaitSearchDialog(0);
            return next.has_value();
          },
          20000);
      if (next) return next;
    }
    return std::nullopt;
  }
  std::string MountList() { return ReadBytes(sandbox_.MountListPath()); }

  Sandbox sandbox_;
  Program program_{sandbox_};
  std::unique_ptr<StandInGame> game_;
};

// One package breaks the game. A question closed without an answer comes
// back from the tray; the program is killed after the first round and goes
// on; 暂停它 leaves the culprit paused and every other package as before.
TEST_F(CulpritSearchProgramTest, OnePackageIsFoundAcrossARestartAndPaused) {
  StartReady();
  StartTheSearch();
  const bool crashed = PlayAGame({"d.zip"});
  EXPECT_FALSE(crashed);  // the first half, a to c, runs
  auto question = WaitSearchDialog();
  ASSERT_TRUE(question);
  // Closed with its close box: no answer.
  PostMessageA(question->dialog, WM_CLOSE, 0, 0);
  ASSERT_TRUE(driver::WaitFor([&] { return !IsWindow(question->dialog); }, 5000));
  EXPECT_EQ(program_.StatusText().rfind(Round(1), 0), 0u);
  program_.Command(cmd::kCulpritStillThere);
  question = WaitSearchDialog();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->text.rfind("问题还在吗？", 0), 0u) << question->text;
  ASSERT_TRUE(program_.Press(question->dialog, kGone));
  ASSERT_TRUE(WaitStatus(Round(2)));

  auto result = PlayToTheEnd({"d.zip"}, 2, 2);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text.rfind("问题由以下皮肤包引起：\r\n\r\nd.zip", 0), 0u) << result->text;
  ASSERT_TRUE(program_.Press(result->dialog, kPauseIt));
  EXPECT_TRUE(driver::WaitFor([&] { return MountList() == kBefore.substr(0, kBefore.find("Skins\\d.zip")) +
                                                             "Skins\\e.zip"; },
                              20000))
      << MountList();
  EXPECT_TRUE(program_.WaitRowState("d.zip", "未挂载"));
  EXPECT_EQ(program_.StatusText().find("排查中"), std::string::npos);
  EXPECT_TRUE(program_.MessageBoxes().empty());
}

// Two packages break the game only together (a alone does not, once the
// halving has come down to it): both are named, and 都不做 puts the list
// back byte for byte.
TEST_F(CulpritSearchProgramTest, PairIsFoundTogetherAndEverythingPutBack) {
  StartReady();
  StartTheSearch();
  auto result = PlayToTheEnd({"a.zip", "b.zip"}, 1);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->text.rfind("问题由以下皮肤包共同引起：\r\n\r\na.zip\r\nb.zip", 0), 0u) << result->text;
  ASSERT_TRUE(program_.Press(result->dialog, kNeither));
  EXPECT_TRUE(driver::WaitFor([&] { return MountList() == kBefore; }, 20000)) << MountList();
  EXPECT_TRUE(program_.WaitRowState("e.zip", "挂载"));
  EXPECT_TRUE(program_.MessageBoxes().empty());
}

}  // namespace
