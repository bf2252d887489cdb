// The mount list file on disk: what Load reads, how Write replaces it, the
// lock around Load-change-Write, and what a process killed mid-write leaves.
#include "base/mount_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/named_case.h"

namespace {

using test_support::FileExists;
using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

class MountListFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test_support::MakeFolders(folder_ / "Game")); }
  std::string game() const { return folder_.path(); }
  std::string list() const { return mount_list::FilePath(game()); }
  TempFolder folder_;
};

TEST_F(MountListFileTest, LoadReadsAndNormalises) {
  ASSERT_TRUE(WriteBytes(list(), "A\r\n\r\n\r\nB"));
  EXPECT_EQ(mount_list::Load(game()), "A\r\nB\r\n");
  // The file itself is not rewritten by a load.
  EXPECT_EQ(ReadBytes(list()), "A\r\n\r\n\r\nB");
}

// A missing list is an empty one; a read-only one reads as what the game
// reads; one another program holds without sharing is not known at all,
// never taken for an empty list.
TEST_F(MountListFileTest, ReadTellsAMissingListFromOneThatCannotBeRead) {
  EXPECT_EQ(mount_list::Read(game()), std::optional<std::string>("\r\n"));
  ASSERT_TRUE(WriteBytes(list(), "Skins\\a.zip\r\n"));
  SetFileAttributesA(list().c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(mount_list::Read(game()), std::optional<std::string>("Skins\\a.zip\r\n"));
  SetFileAttributesA(list().c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE held = CreateFileA(list().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(mount_list::Read(game()), std::nullopt);
  CloseHandle(held);
}

// The fault of old: a list that could not be opened read as empty, and the
// next change wrote only the program's own lines over the game's.
TEST_F(MountListFileTest, ListThatCannotBeReadIsNeverWrittenOver) {
  const std::string before = "Aatrox.zip\r\nYasuo.zip\r\nSkins\\a.zip\r\n";
  ASSERT_TRUE(WriteBytes(list(), before));
  HANDLE held = CreateFileA(list().c_str(), GENERIC_READ, FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  bool asked = false;
  EXPECT_FALSE(mount_list::Edit(game(), [&](const std::string& loaded) {
    asked = true;
    return mount_list::AppendMountLine(loaded, "b.zip");
  }));
  CloseHandle(held);
  EXPECT_FALSE(asked);
  EXPECT_EQ(ReadBytes(list()), before);
}

// A reader that holds the list for a moment without letting deletes through
// (another program glancing at it) holds up a write, but does not fail it.
TEST_F(MountListFileTest, WriteWaitsOutAReaderThatLetsGoSoon) {
  ASSERT_TRUE(WriteBytes(list(), "Aatrox.zip\r\n"));
  HANDLE held = CreateFileA(list().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread reader([held] {
    Sleep(120);
    CloseHandle(held);
  });
  EXPECT_TRUE(mount_list::Write(game(), "changed"));
  reader.join();
  EXPECT_EQ(ReadBytes(list()), "changed");
}

TEST_F(MountListFileTest, WriteReplacesWholeContentAndLeavesNoTemporary) {
  ASSERT_TRUE(WriteBytes(list(), std::string(5000, 'x')));
  ASSERT_TRUE(mount_list::Write(game(), "Yasuo.zip\r\nSkins\\b.zip"));
  EXPECT_EQ(ReadBytes(list()), "Yasuo.zip\r\nSkins\\b.zip");
  EXPECT_FALSE(FileExists(mount_list::TemporaryPath(game())));
  ASSERT_TRUE(mount_list::Write(game(), ""));
  EXPECT_TRUE(FileExists(list()));
  EXPECT_EQ(ReadBytes(list()), "");
}

TEST_F(MountListFileTest, WriteCreatesMissingList) {
  ASSERT_TRUE(mount_list::Write(game(), "\r\nSkins\\a.zip"));
  EXPECT_EQ(ReadBytes(list()), "\r\nSkins\\a.zip");
}

TEST_F(MountListFileTest, WriteFailsWithoutGameFolder) {
  EXPECT_FALSE(mount_list::Write(folder_ / "缺少", "x"));
}

TEST_F(MountListFileTest, ReadOnlyListFailsAndKeepsEveryByte) {
  const std::string before = "Aatrox.zip\r\nSkins\\a.zip\r\n";
  ASSERT_TRUE(WriteBytes(list(), before));
  SetFileAttributesA(list().c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(mount_list::Write(game(), "changed"));
  EXPECT_EQ(ReadBytes(list()), before);
  EXPECT_FALSE(FileExists(mount_list::TemporaryPath(game())));
  SetFileAttributesA(list().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(MountListFileTest, ListHeldOpenByAnotherProgramFailsAndKeepsEveryByte) {
  const std::string before = "Aatrox.zip\r\n";
  ASSERT_TRUE(WriteBytes(list(), before));
  HANDLE held = CreateFileA(list().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(mount_list::Write(game(), "changed"));
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(list()), before);
  EXPECT_FALSE(FileExists(mount_list::TemporaryPath(game())));
}

TEST_F(MountListFileTest, WriteKeepsHiddenAttribute) {
  ASSERT_TRUE(WriteBytes(list(), "a\r\n"));
  SetFileAttributesA(list().c_str(), FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(mount_list::Write(game(), "b\r\n"));
  EXPECT_TRUE(GetFileAttributesA(list().c_str()) & FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(list().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(MountListFileTest, EditWritesTheChangedLoadedText) {
  ASSERT_TRUE(WriteBytes(list(), "Yasuo.zip"));
  ASSERT_TRUE(mount_list::Edit(game(), [](const std::string& loaded) {
    return mount_list::AppendMountLine(loaded, "a.zip");
  }));
  EXPECT_EQ(ReadBytes(list()), "Yasuo.zip\r\nSkins\\a.zip");
}

TEST_F(MountListFileTest, FailedEditLeavesTheFile) {
  ASSERT_TRUE(WriteBytes(list(), "x.zip\r\n"));
  HANDLE held = CreateFileA(list().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(mount_list::Edit(game(), [](const std::string& loaded) { return loaded + "Skins\\a.zip"; }));
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(list()), "x.zip\r\n");
}

// Threads appending their own lines at once: with Load-change-Write under one
// lock no line is lost.
TEST_F(MountListFileTest, ConcurrentEditsLoseNoLine) {
  ASSERT_TRUE(WriteBytes(list(), "Aatrox.zip\r\n"));
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::string name = "t" + std::to_string(t) + "-" + std::to_string(i) + ".zip";
        mount_list::Edit(game(), [&](const std::string& loaded) { return mount_list::AppendMountLine(loaded, name); });
      }
    });
  }
  for (auto& th : threads) th.join();
  std::string text = mount_list::Load(game());
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) {
      std::string line = "\r\nSkins\\t" + std::to_string(t) + "-" + std::to_string(i) + ".zip\r\n";
      EXPECT_NE(text.find(line), std::string::npos) << line;
    }
  }
}

// --- the record of what the program wrote ------------------------------------------

class MountRecordTest : public MountListFileTest {
 protected:
  void SetUp() override {
    MountListFileTest::SetUp();
    mount_list::SetRecordFile(record());
  }
  void TearDown() override { mount_list::SetRecordFile({}); }
  std::string record() const { return folder_ / "挂载记录.txt"; }
};

// The record names the game folder it belongs to: after the player points
// the program at another install, nothing of the first is offered there.
TEST_F(MountRecordTest, RecordBelongsToOneGameFolder) {
  ASSERT_TRUE(mount_list::Write(game(), "Aatrox.zip\r\nSkins\\a.zip"));
  EXPECT_EQ(mount_list::RecordedPackages(game()), std::vector<std::string>{"a.zip"});
  const std::string other = folder_ / "另一个游戏";
  ASSERT_TRUE(test_support::MakeFolders(other + "\\Game"));
  ASSERT_TRUE(WriteBytes(mount_list::FilePath(other), "Aatrox.zip\r\n"));
  EXPECT_EQ(mount_list::RecordedPackages(other), std::vector<std::string>{});
  EXPECT_EQ(mount_list::RecordedButNotListed(other), std::vector<std::string>{});
  // The same folder in other letter case is the same folder.
  std::string upper = game();
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(mount_list::RecordedPackages(upper), std::vector<std::string>{"a.zip"});
  // The first start in the other folder records its own list.
  mount_list::RecordIfMissing(other);
  ASSERT_TRUE(WriteBytes(mount_list::FilePath(other), ""));
  EXPECT_EQ(mount_list::RecordedButNotListed(other), std::vector<std::string>{});
}

// A record that could not be written is not believed: it would make the
// player's own later pause look like a mount the game took away.
TEST_F(MountRecordTest, RecordThatCannotBeWrittenIsDropped) {
  ASSERT_TRUE(mount_list::Write(game(), "Skins\\a.zip\r\nSkins\\b.zip"));
  ASSERT_EQ(mount_list::RecordedPackages(game()).size(), 2u);
  // Held by another program so that it can be neither replaced nor deleted.
  HANDLE held = CreateFileA(record().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(mount_list::Write(game(), "Skins\\b.zip"));  // the player paused a.zip
  EXPECT_EQ(mount_list::RecordedButNotListed(game()), std::vector<std::string>{});
  CloseHandle(held);
  // Written again at the next write of the list.
  ASSERT_TRUE(mount_list::Write(game(), "Skins\\b.zip"));
  EXPECT_EQ(mount_list::RecordedPackages(game()), std::vector<std::string>{"b.zip"});
}

TEST_F(MountRecordTest, NothingIsLostWhileTheListCannotBeRead) {
  ASSERT_TRUE(mount_list::Write(game(), "Skins\\a.zip"));
  HANDLE held = CreateFileA(list().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(mount_list::RecordedButNotListed(game()), std::vector<std::string>{});
  CloseHandle(held);
  ASSERT_TRUE(WriteBytes(list(), "Aatrox.zip\r\n"));
  EXPECT_EQ(mount_list::RecordedButNotListed(game()), std::vector<std::string>{"a.zip"});
}

TEST_F(MountListFileTest, StrayTemporaryIsRemoved) {
  ASSERT_TRUE(WriteBytes(list(), "a\r\n"));
  ASSERT_TRUE(WriteBytes(mount_list::TemporaryPath(game()), "half"));
  mount_list::RemoveStrayTemporary(game());
  EXPECT_FALSE(FileExists(mount_list::TemporaryPath(game())));
  EXPECT_EQ(ReadBytes(list()), "a\r\n");
}

// --- killed while writing ------------------------------------------------------

// Two lists of very different lengths, so that any torn or partial write
// shows as neither.
std::string ListA() { return "Aatrox.zip\r\nYasuo.zip\r\n"; }
std::string ListB() {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "Skins\\package-" + std::to_string(i) + ".zip\r\n";
  return text;
}

// Child mode: writes A and B in turn until killed.
int RunWriter(const std::string& game) {
  for (unsigned i = 0;; ++i) mount_list::Write(game, (i % 2) ? ListB() : ListA());
}

TEST_F(MountListFileTest, KilledWriterNeverLeavesListMissingOrPartial) {
  ASSERT_TRUE(WriteBytes(list(), ListA()));
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> delay(0, 40);
  constexpr int kKills = 40;
  for (int round = 0; round < kKills; ++round) {
    std::string commandLine = "\"" + std::string(self) + "\" --writer \"" + game() + "\"";
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(test_support::StartChild(self, commandLine, 0, FALSE, nullptr, &pi));
    Sleep(static_cast<DWORD>(30 + delay(random)));
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    auto content = test_support::ReadFileBytes(list());
    ASSERT_TRUE(content.has_value()) << "list missing after kill " << round;
    ASSERT_TRUE(*content == ListA() || *content == ListB())
        << "partial list after kill " << round << ": " << content->size() << " bytes";
    // What the next start does with a temporary left behind.
    mount_list::RemoveStrayTemporary(game());
    ASSERT_FALSE(FileExists(mount_list::TemporaryPath(game())));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--writer") return RunWriter(argv[2]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
