// A program folder and a game folder for the package operations, and a
// window stand-in that records what the operations show.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "packages/package_ui.h"
#include "tests/packages/zip_maker.h"
#include "tests/support/files.h"

namespace test_packages {

struct Shown {
  std::string text;
  unsigned flags;
  bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& shown, std::ostream* os);

// Records message boxes and refreshes; answers every box with `answer`
// (IDOK for boxes without Yes and No).
class FakeUi : public packages::PackageUi {
 public:
  int Show(std::string_view text, unsigned flags) override;
  void RefreshList() override;
  void ShowStatus(std::string_view text) override;
  void ClearStatus() override;
  void AskAboutConflicts(packages::ConflictQuestion question) override;
  void AskAboutGameChanges(packages::GameChangeQuestion question) override;
  void SetsChanged() override;
  bool GameRunning() override { return gameRunning; }

  std::vector<Shown> shown() const;
  int refreshes() const;
  // Every passing text shown, and "" for each time it was cleared; how far
  // an operation has come ("正在… 45%", and the clear that ends it) left
  // out: whether it shows depends on how fast the machine is.
  std::vector<std::string> statuses() const;
  // The conflict questions the operations handed to the window.
  std::vector<packages::ConflictQuestion> conflicts() const;
  // The questions about what the game changed handed to the window.
  std::vector<packages::GameChangeQuestion> gameChanges() const;
  void Clear();
  int answer = packages::kYes;
  bool gameRunning = false;  // what GameRunning answers

 private:
  mutable std::mutex lock_;
  std::vector<Shown> shown_;
  int refreshes_ = 0;
  std::vector<std::string> statuses_;
  std::vector<packages::ConflictQuestion> conflicts_;
  std::vector<packages::GameChangeQuestion> gameChanges_;
};

// Packages the game cannot read though they are whole, as archivers make
// them: another compression method, or a password. Each is a package of
// PackageEntries("DATA", hero) whose texture is stated so, and the words
// it is refused with wherever it is looked at.
struct UnreadableKind {
  const char* name;
  int method;  // stated compression method
  bool encrypted;
  const char* words;
};
extern const std::vector<UnreadableKind> kUnreadableKinds;
void PrintTo(const UnreadableKind& kind, std::ostream* os);
std::vector<ZipEntry> UnreadableEntries(const UnreadableKind& kind, const std::string& hero);
// The entry of UnreadableEntries that the game cannot read.
std::string UnreadableEntry(const std::string& hero);

// The stock files of the game that every test starts from: two champions
// with their sound tables and a loose texture each.
extern const std::map<std::string, std::string> kStockGameFiles;

class PackageTest : public testing::Test {
 protected:
  // Where the game folder lies: beside the program (on C:), or on the test
  // session's second drive, another file system (D:\\), as players often
  // have it (the game under D:\\WeGameApps, the program on the desktop).
  enum class GameDrive { kProgramsDrive, kSecondDrive };
  explicit PackageTest(GameDrive drive = GameDrive::kProgramsDrive);
  ~PackageTest() override;
  // Puts the game folder back as every test starts from (kStockGameFiles)
  // and empties Config but for the snapshot of the stock character tree.
  void ResetGameAndConfig();

  std::string program() const { return program_; }
  std::string game() const { return game_; }
  std::string Program(std::string_view relative) const { return program_ + "\\" + std::string(relative); }
  std::string Game(std::string_view relative) const { return game_ + "\\" + std::string(relative); }
  std::string Outside(std::string_view relative) const { return root_.path() + "\\" + std::string(relative); }
  std::string Scratch() const { return Program("zip"); }
  std::string MountList() const { return Game("Game\\ClientZips.txt"); }
  std::string Skin(std::string_view name) const { return Game("Game\\Skins\\" + std::string(name)); }
  std::string HeroOf(std::string_view packageName) const;
  // The kept backups of a champion's data folder, newest first (full paths).
  std::vector<std::string> BackupsOf(std::string_view hero) const;

  // A ZIP archive outside both folders, as the player's download.
  std::string MakePackage(std::string_view fileName, const std::vector<ZipEntry>& entries) const;

  // Every file below the game folder with its bytes.
  std::map<std::string, std::string> GameFiles() const;
  // Names of the files and folders directly in the scratch folder.
  std::vector<std::string> ScratchEntries() const;
  // Whether anything exists below root_ besides the program, the game and
  // the packages the test made.
  std::vector<std::string> StrayEntries() const;

  test_support::TempFolder root_;
  std::unique_ptr<test_support::TempFolder> secondDrive_;  // the game's, when it lies on D:
  std::string program_, game_;
  FakeUi ui_;
};

// The game folder on the second drive: every move between it and Config
// crosses drives.
class TwoDrivePackageTest : public PackageTest {
 protected:
  TwoDrivePackageTest() : PackageTest(GameDrive::kSecondDrive) {}
  void SetUp() override {
    ASSERT_TRUE(test_support::OnDifferentVolumes(program(), game()))
        << "drive D: of the test session must lie on another file system (scripts/wine-session.sh)";
  }
};

}  // namespace test_packages
