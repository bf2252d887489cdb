// What the package operations need from the main window. The operations run
// on the operation worker (operation_queue.h), so every call comes from that
// thread; the window implements them without blocking on its own thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace packages {

// Message box flags as MessageBoxA takes them.
inline constexpr unsigned kPlainBox = 0;      // MB_OK
inline constexpr unsigned kErrorBox = 16;     // MB_OK | MB_ICONERROR
inline constexpr unsigned kQuestionBox = 36;  // MB_YESNO | MB_ICONQUESTION
inline constexpr unsigned kInfoBox = 64;      // MB_OK | MB_ICONINFORMATION
inline constexpr unsigned kSecondButtonDefault = 256;  // MB_DEFBUTTON2: No, for a question that destroys
inline constexpr int kYes = 6;                // IDYES

// Two packages that would fight over the game's files: both for one
// champion, or holding files at the same paths with different contents.
struct ConflictPair {
  std::string first, second;          // package names
  std::string firstHero, secondHero;  // display names; empty when unknown
  bool sameHero = false;
  size_t differingFiles = 0;  // paths both hold with different contents
  // The first of those paths, for the check's details; a question names
  // packages and heroes only.
  std::vector<std::string> paths;
};

// A drop would mount packages that conflict with mounted ones (or with each
// other): the window asks about them, on its own thread.
struct ConflictQuestion {
  // What asks: a drop (droppedText), a resume of the package `subject`, or
  // the mount set `subject` being applied. The answers go back to the same
  // command (package_commands::DropAgain, ResumeAgain, ApplySetAgain).
  enum class Origin { kDrop, kResume, kApplySet };
  Origin origin = Origin::kDrop;
  std::string subject;
  std::string droppedText;
  // The packages a Yes pauses: the mounted ones the drop conflicts with
  // (for a batch also the later one of two dropped packages that conflict,
  // which is then imported without being mounted).
  std::vector<std::string> mountedSameHero;
  // Every conflicting pair, a dropped package second (for a pair of two
  // dropped packages, the later one second).
  std::vector<ConflictPair> pairs;
};

// The game changed what the program had set up: an update or repair took
// mounts away (lost_mounts.h), or changed game files that mounted packages
// cover (game_changes.h). The window asks one question for both.
struct GameChangeQuestion {
  std::vector<std::string> lost;  // mounts the game took away
  // Packages whose files the update changed, mounted now or among `lost`,
  // each with its champion's display name (empty when unknown).
  std::vector<std::pair<std::string, std::string>> affected;
  std::string text;  // the question as it is asked
};

struct PackageUi {
  virtual ~PackageUi() = default;
  // A task-modal message box with the caption "信息：" and no owner; returns
  // the button pressed (IDOK, IDYES, IDNO).
  virtual int Show(std::string_view text, unsigned flags) = 0;
  // Rebuilds the skin list from disk.
  virtual void RefreshList() = 0;
  // A passing text in the status panel, in place of the notice: how far a
  // long operation has come, or a result that needs no box.
  virtual void ShowStatus(std::string_view text) = 0;
  // Ends the passing text: the notice comes back.
  virtual void ClearStatus() = 0;
  // Asks about every package of `question` whether to pause it, then drops
  // the files again with the answers (package_commands::DropAgain). Never
  // waits for the answers.
  virtual void AskAboutConflicts(ConflictQuestion question) = 0;
  // Asks `question` (one question for mounts the game took away and files
  // an update changed), then queues the answer (package_commands::
  // AnswerGameChanges). Never asked on the worker.
  virtual void AskAboutGameChanges(GameChangeQuestion question) {}
  // The saved mount sets changed (the menu shows them).
  virtual void SetsChanged() = 0;
  // Whether the game runs now (asked of the system, not remembered): a
  // change the game blocks is then kept for after it, and a change of the
  // mount list takes effect at its next start.
  virtual bool GameRunning() { return false; }
};

}  // namespace packages
