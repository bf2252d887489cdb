// Before an import, a removal or a restore clears a champion's data folder
// (Game\DATA\Characters\<hero>, where "移至DATA" and other tools put loose
// files), the folder is moved into Config\角色备份\<hero>\<date-time>, so that
// nothing of the player's is destroyed: dated backups per champion, the
// newest few kept, and "恢复英雄数据" to put one back.
//
// A folder that holds only what the stock snapshot puts back (or exactly
// what a kept backup holds) is not kept again: it would push the player's
// own files out of the kept few.
//
// The game and the program often lie on different drives, and a folder
// copied from one to the other file by file can be cut off by a kill. So the
// folder first leaves the game by one rename beside itself
// (Characters\<hero>.木棉暂存, on its own volume: atomic and instant); only
// once the operation has done its part is it copied into Config (copy,
// check, rename, then delete: folder_move.h). The backup brought back by
// "恢复英雄数据" arrives the same way, whole under its final name or not at
// all.
//
// Every move is journalled (Config\角色备份\<hero>\进行中.txt, naming the
// game folder and the phase reached): a start after a killed run finishes or
// undoes it (Recover) before anything else touches the game, and never
// takes a copy that may be partial for the whole one. A step it cannot
// finish now (the game holds a file, the disk is full) keeps the journal and
// is tried again at the next start or once the game has ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace champion_backup {

// Config\角色备份 under the program folder.
std::string Folder();

// How many backups of one champion are kept.
inline constexpr size_t kKeptPerHero = 5;

// The box for the package `packageName` when its champion's data folder
// cannot be moved aside: the operation is given up and the game left as it was.
std::string FailedMessage(std::string_view packageName);

// What a move is for; the journal keeps it, so that Recover knows whether
// the operation got far enough to be finished or must be undone.
enum class Purpose { kImport, kRemoval, kRestore };

// One move of a champion's data folder aside. Begin journals and moves it;
// Commit keeps it as a dated backup (unless it holds only stock files or the
// same as a kept backup) and ends the journal; Undo, or the destructor
// without Commit, puts it back where it was.
class Move {
 public:
  Move() = default;
  ~Move();
  Move(const Move&) = delete;
  Move& operator=(const Move&) = delete;

  // Moves Game\DATA\Characters\<hero> of `gameFolder` aside. `package` is the
  // package the operation is about (for a restore: the backup's name);
  // `wasMounted` whether it was mounted when the operation began. True when
  // the folder is gone from the game (or never was there); false when it
  // could not be moved whole (a file held open by the running game), in
  // which case everything is back where it was.
  bool Begin(std::string_view gameFolder, std::string_view hero, Purpose purpose, std::string_view package,
             bool wasMounted = false);
  // A restore: the chosen backup begins to move in (journalled, so that a
  // start after a kill knows a champion's folder in the game may be it).
  bool BringingIn();
  // False when the folder could not be kept in Config yet (the disk full):
  // it then waits beside the champion's folder, journalled, and the next
  // start keeps it. The operation itself is done either way.
  bool Commit();
  void Undo();

  // The champion's folder as the game spells it ("Ahri" for the key "ahri");
  // empty before Begin or when the game has none.
  const std::string& hero() const { return heroFolder_; }

 private:
  std::string game_;
  Purpose purpose_ = Purpose::kImport;
  std::string package_;
  std::string heroFolder_;
  std::string source_;   // the champion's data folder in the game
  std::string staging_;  // where it waits meanwhile, beside it
  bool moved_ = false;
  bool marked_ = false;  // this move asked for the stock files to come back
};

// The status panel's line when Commit could not keep the folder yet.
std::string KeepFailedStatus(std::string_view hero);

// One kept backup.
struct Backup {
  std::string hero;  // the champion's folder as the game spells it ("Ahri")
  std::string name;  // the backup's folder name, "20261216-093312"
  std::string path;  // its full path
  std::string when;  // the time it was made, for the player: "2026-12-16 09:33:12"
};

// Every kept backup: heroes in the order the file system lists them, each
// hero's newest first. Backups of an older version of the program (the
// champion's files directly in Config\角色备份\<hero>, or a <hero>.new left by
// a killed run) are moved into dated folders of their own first.
std::vector<Backup> List();

enum class RestoreResult {
  kRestored,
  kGone,    // the backup is no longer there
  kInUse,   // the champion's folder in the game could not be moved aside
  kFailed,  // the backup could not be moved into the game; all is as it was
};

// "恢复英雄数据": moves the backup into Game\DATA\Characters\<hero>; the folder
// it replaces becomes a backup in turn.
RestoreResult Restore(std::string_view gameFolder, const Backup& backup);

// The box after a restore.
std::string RestoredMessage(const Backup& backup);
std::string RestoreFailedMessage(RestoreResult result);

// At start, before anything else changes the game, and again once the game
// has ended: finishes or undoes every move a killed run left journalled.
// Returns a sentence for the player per operation it undid or finished, or
// that must wait and why (empty when there was none).
std::vector<std::string> Recover();

// Whether a move is journalled and not yet finished (a step waits for the
// game to end, or for its game folder's drive).
bool AnyUnfinished();

}  // namespace champion_backup
