// The two folders every part of the program works from: the program's own
// folder (its settings, scratch folder and restart script live there) and the
// game's installation folder.
#pragma once

#include <string>

namespace paths {

// The folder of the executable, without a trailing backslash. Set once by the
// program entry, before any other thread starts; read-only afterwards.
const std::string& ProgramFolder();
void SetProgramFolder(std::string folder);

// The game's installation folder, without a trailing backslash; empty until
// the startup worker has read it. Any thread may read it.
std::string GameFolder();
void SetGameFolder(std::string folder);

// Whether a file can be created (and deleted) in the program folder: its
// settings, the scratch folder and the restart script all live there, and a
// folder the player may not write (C:\Program Files without administrator
// rights) would make every one of them fail.
bool ProgramFolderWritable();

// Where the running executable lies, asked of the system: its full path, its
// folder (without a trailing backslash) and its file name. A GBK trail byte
// that happens to be a backslash is never taken for a separator.
std::string ExecutablePath();
std::string ExecutableFolder();
std::string ExecutableName();

}  // namespace paths
