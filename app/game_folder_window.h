// "请设置游戏目录！": asks for the game folder when the setting is empty.
#pragma once

#include <windows.h>

namespace game_folder_window {

inline constexpr char kClassName[] = "MumianGameFolderWindow";
inline constexpr int kManualButtonId = 1001;
inline constexpr int kAutomaticButtonId = 1002;

// Shows the window modally on the calling thread and runs its messages. An
// accepted folder restarts the program (this never returns then); closing
// the window ends the program through the main window's exit command, and
// the call returns so that the caller does not go on.
void RunModal(HWND mainWindow);

}  // namespace game_folder_window
