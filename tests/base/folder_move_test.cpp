// Moving folders between drives: whole under the final name or not there
// at all, the source gone only once the target is whole, and a kill at any
// step leaving one whole copy that a later call can tell from a partial one.
#include "base/folder_move.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/kill_points.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/named_case.h"

namespace {

using test_support::FileExists;
using test_support::FolderExists;
using test_support::MakeFolders;
using test_support::ReadBytes;
using test_support::WriteBytes;

// Every file below `folder` with its bytes, by its path below it.
void Collect(const std::string& folder, const std::string& relative, std::map<std::string, std::string>& out) {
  files::FolderListing listing(folder + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    const std::string child = relative.empty() ? e.name : relative + "\\" + e.name;
    if (e.IsFolder()) {
      out[child + "\\"] = "<folder>";
      Collect(folder + "\\" + e.name, child, out);
    } else {
      out[child] = ReadBytes(folder + "\\" + e.name);
    }
  }
}

std::string ParentOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> out;
  if (FolderExists(folder)) Collect(folder, "", out);
  return out;
}

// A champion's folder as players have them: nested folders, an empty one, a
// read-only file, a Chinese name, and a file large enough to be copied in
// several pieces.
std::map<std::string, std::string> MakePlayersFolder(const std::string& folder) {
  EXPECT_TRUE(MakeFolders(folder + "\\Skins\\Skin01\\空"));
  EXPECT_TRUE(WriteBytes(folder + "\\Ahri.dds", "the player's texture"));
  EXPECT_TRUE(WriteBytes(folder + "\\Skins\\Skin01\\阿狸.bin", std::string(3 * 1024 * 1024 + 17, 'x')));
  EXPECT_TRUE(WriteBytes(folder + "\\Skins\\Skin01\\ro.txt", "read-only"));
  SetFileAttributesA((folder + "\\Skins\\Skin01\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  return Tree(folder);
}

struct Volumes : test_support::NamedCase {
  bool otherDrive;
};

class FolderMoveTest : public testing::TestWithParam<Volumes> {
 protected:
  FolderMoveTest() : second_(test_support::kSecondDrive) {}
  void SetUp() override {
    if (GetParam().otherDrive) {
      ASSERT_TRUE(test_support::OnDifferentVolumes(c_.path(), second_.path()))
          << "drive D: of the test session must lie on another file system (scripts/wine-session.sh)";
    }
  }
  std::string Source() const { return c_ / "Ahri"; }
  std::string Target() const { return (GetParam().otherDrive ? second_ : c_) / "备份\\20261218-093000"; }

  test_support::TempFolder c_;
  test_support::TempFolder second_;
};

TEST_P(FolderMoveTest, MovesTheWholeTreeAndOnlyThenRemovesTheSource) {
  const auto before = MakePlayersFolder(Source());
  ASSERT_TRUE(MakeFolders(ParentOf(Target())));
  ASSERT_TRUE(folder_move::MoveFolder(Source(), Target()));
  EXPECT_EQ(Tree(Target()), before);
  EXPECT_FALSE(FolderExists(Source()));
  EXPECT_FALSE(FolderExists(Target() + std::string(folder_move::kCopyingSuffix)));
  // The player's read-only file stays read-only.
  EXPECT_TRUE(GetFileAttributesA((Target() + "\\Skins\\Skin01\\ro.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_P(FolderMoveTest, NothingMovesOntoAFolderThatIsThere) {
  const auto before = MakePlayersFolder(Source());
  ASSERT_TRUE(MakeFolders(Target()));
  ASSERT_TRUE(WriteBytes(Target() + "\\kept.txt", "kept"));
  EXPECT_FALSE(folder_move::MoveFolder(Source(), Target()));
  EXPECT_EQ(Tree(Source()), before);
  EXPECT_EQ(Tree(Target()), (std::map<std::string, std::string>{{"kept.txt", "kept"}}));
}

INSTANTIATE_TEST_SUITE_P(Drives, FolderMoveTest,
                         testing::Values(Volumes{{"SameDrive"}, false}, Volumes{{"OtherDrive"}, true}),
                         test_support::CaseName());

class FolderCopyTest : public testing::Test {
 protected:
  FolderCopyTest() : second_(test_support::kSecondDrive) {}
  test_support::TempFolder c_;
  test_support::TempFolder second_;
};

// A file that cannot be read (another program holds it without sharing)
// stops the copy: nothing under either name, the source as it was.
TEST_F(FolderCopyTest, AFileThatCannotBeReadLeavesNothingBehind) {
  const std::string source = c_ / "Ahri";
  const auto before = MakePlayersFolder(source);
  HANDLE held = CreateFileA((source + "\\Ahri.dds").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string target = second_ / "Ahri";
  EXPECT_FALSE(folder_move::MoveFolder(source, target));
  CloseHandle(held);
  EXPECT_EQ(Tree(source), before);
  EXPECT_FALSE(FolderExists(target));
  EXPECT_FALSE(FolderExists(target + std::string(folder_move::kCopyingSuffix)));
}

// What a killed copy left under the temporary name never counts: the next
// copy starts afresh, and DiscardCopy clears it.
TEST_F(FolderCopyTest, AKilledCopysLeftoverIsDiscarded) {
  const std::string source = c_ / "Ahri";
  const auto before = MakePlayersFolder(source);
  const std::string target = second_ / "Ahri";
  const std::string leftover = target + std::string(folder_move::kCopyingSuffix);
  ASSERT_TRUE(MakeFolders(leftover + "\\Skins"));
  ASSERT_TRUE(WriteBytes(leftover + "\\Ahri.dds", "the player's tex"));  // cut short
  ASSERT_TRUE(WriteBytes(leftover + "\\stray.bin", "not in the source"));
  ASSERT_TRUE(folder_move::CopyFolder(source, target));
  EXPECT_EQ(Tree(target), before);
  EXPECT_FALSE(FolderExists(leftover));
  ASSERT_TRUE(MakeFolders(leftover));
  folder_move::DiscardCopy(target);
  EXPECT_FALSE(FolderExists(leftover));
}

struct TreePair : test_support::NamedCase {
  std::map<std::string, std::string> a, b;
  bool same;
};

class SameTreeTest : public testing::TestWithParam<TreePair> {
 protected:
  test_support::TempFolder root_;
};

TEST_P(SameTreeTest, ComparesNamesAndBytes) {
  for (const auto* side : {&GetParam().a, &GetParam().b}) {
    const std::string folder = root_ / (side == &GetParam().a ? "a" : "b");
    ASSERT_TRUE(MakeFolders(folder));
    for (const auto& [name, bytes] : *side) {
      ASSERT_TRUE(MakeFolders(ParentOf(folder + "\\" + name)));
      ASSERT_TRUE(WriteBytes(folder + "\\" + name, bytes));
    }
  }
  EXPECT_EQ(folder_move::SameTree(root_ / "a", root_ / "b"), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SameTreeTest,
    testing::Values(TreePair{{"Same"}, {{"x.dds", "1"}, {"s\\y.bin", "22"}}, {{"x.dds", "1"}, {"s\\y.bin", "22"}}, true},
                    TreePair{{"NamesInAnotherCase"}, {{"X.DDS", "1"}}, {{"x.dds", "1"}}, true},
                    TreePair{{"OtherBytesSameSize"}, {{"x.dds", "12"}}, {{"x.dds", "21"}}, false},
                    TreePair{{"FileMore"}, {{"x.dds", "1"}}, {{"x.dds", "1"}, {"y.dds", ""}}, false},
                    TreePair{{"InAnotherFolder"}, {{"a\\x.dds", "1"}}, {{"b\\x.dds", "1"}}, false}),
    test_support::CaseName());

// --- a kill at every step of a move across drives ----------------------------

std::string g_killAt;  // child mode: the step count at which the process ends
int g_steps = 0;

void KillAtStep(std::string_view) {
  if (std::to_string(++g_steps) == g_killAt) TerminateProcess(GetCurrentProcess(), 9);
}

int RunMove(const std::string& from, const std::string& to, const std::string& killAt) {
  g_killAt = killAt;
  kill_points::SetObserver(KillAtStep);
  bool moved = folder_move::MoveFolder(from, to);
  // Not killed: how many steps there were, for the parent.
  return moved ? 100 + g_steps : 1;
}

int RunChild(const std::string& from, const std::string& to, int killAt) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string commandLine = "\"" + std::string(self) + "\" --move \"" + from + "\" \"" + to + "\" " +
                            std::to_string(killAt);
  PROCESS_INFORMATION pi = {};
  if (!test_support::StartChild(self, commandLine, 0, FALSE, nullptr, &pi)) return -1;
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

TEST_F(FolderCopyTest, AKillAtAnyStepLeavesOneWholeCopyUnderItsFinalName) {
  ASSERT_TRUE(test_support::OnDifferentVolumes(c_.path(), second_.path()));
  const std::string source = c_ / "Ahri";
  const std::string target = second_ / "Ahri";
  const auto whole = MakePlayersFolder(source);
  // A run without a kill counts the steps.
  const int steps = RunChild(source, target, 0) - 100;
  ASSERT_GT(steps, 3) << "the move did not run to its end";
  ASSERT_EQ(Tree(target), whole);
  ASSERT_TRUE(folder_move::MoveFolder(target, source));
  for (int k = 1; k <= steps; ++k) {
    ASSERT_EQ(Tree(source), whole) << "round " << k;
    ASSERT_FALSE(FolderExists(target)) << "round " << k;
    ASSERT_EQ(RunChild(source, target, k), 9) << "not killed at step " << k;
    // What the start after the kill finds: the target whole under its final
    // name (the source may be partly removed), or the source whole and no
    // target (a partial copy only under the temporary name).
    if (FolderExists(target)) {
      EXPECT_EQ(Tree(target), whole) << "step " << k;
      folder_move::DiscardCopy(target);
      test_support::RemoveTree(source);
      ASSERT_TRUE(folder_move::MoveFolder(target, source));
    } else {
      EXPECT_EQ(Tree(source), whole) << "step " << k;
      folder_move::DiscardCopy(target);
    }
    EXPECT_FALSE(FolderExists(target + std::string(folder_move::kCopyingSuffix)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--move") return RunMove(argv[2], argv[3], argv[4]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
