// Moving folders where the source and the target may lie on different
// drives: the game under D:\WeGameApps, the program (and its Config) on the
// desktop on C:. A rename cannot cross drives, and a copy can be cut off by
// a kill, a power cut or a full disk. So a move that crosses is copy, check,
// rename, then delete: the copy goes to a temporary name beside the target,
// every file is flushed and its size checked, one rename gives it its final
// name, and only then does the source go. A folder under its final name is
// always whole; one under the temporary name never counts and is discarded.
#pragma once

#include <string>
#include <string_view>

namespace folder_move {

// What CopyFolder appends to the target's name while the copy is under way.
inline constexpr std::string_view kCopyingSuffix = ".copying";

// Copies the tree `from` to `to`, which must not exist, as a whole: into
// `to` + kCopyingSuffix, then one rename. Links inside the tree are not
// followed. True when `to` exists afterwards, whole; false with nothing left
// at either name otherwise (a leftover temporary copy of a killed run is
// discarded first).
bool CopyFolder(const std::string& from, const std::string& to);

// Moves the folder `from` to `to`, which must not exist: one rename when
// both lie on one volume, else CopyFolder and then the source removed. True
// when `to` is whole; `from` is then gone, but for files another program
// held open, which stay behind (the move still counts: everything is at
// `to`). False when `to` could not be made whole; `from` is as it was.
bool MoveFolder(const std::string& from, const std::string& to);

// Removes the temporary copy of `to` a killed CopyFolder left.
void DiscardCopy(const std::string& to);

// Whether the two trees hold the same files (names compared as the file
// system compares them) with the same bytes.
bool SameTree(const std::string& a, const std::string& b);

}  // namespace folder_move
