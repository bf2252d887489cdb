// Before an import or a removal clears a champion's data folder
// (Game\DATA\Characters\<hero>, where "移至DATA" and other tools put loose
// files), its content is moved into Config\角色备份\<hero>, so that nothing
// of the player's is destroyed: one backup per champion, the latest kept.
#pragma once

#include <string>
#include <string_view>

namespace champion_backup {

// Config\角色备份 under the program folder.
std::string Folder();

// The box for the package `packageName` when its champion's data folder
// cannot be moved aside: the operation is given up and the game left as it was.
std::string FailedMessage(std::string_view packageName);

// One move of a champion's data folder aside. Begin moves it; Commit keeps
// it as that champion's backup (replacing the older one); Undo, or the
// destructor without Commit, puts it back where it was.
class Move {
 public:
  Move() = default;
  ~Move();
  Move(const Move&) = delete;
  Move& operator=(const Move&) = delete;

  // Moves Game\DATA\Characters\<hero> of `gameFolder` aside. True when it is
  // gone from the game (or never was there); false when it could not be
  // moved whole (a file held open by the running game), in which case
  // everything is back where it was.
  bool Begin(std::string_view gameFolder, std::string_view hero);
  void Commit();
  void Undo();

 private:
  std::string source_;   // the champion's data folder in the game
  std::string staging_;  // where its content waits until Commit
  std::string backup_;   // the champion's backup folder
  bool moved_ = false;
};

}  // namespace champion_backup
