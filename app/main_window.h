// The main window: the skin list, the menus and the status bar.
#pragma once

#include <windows.h>

namespace main_window {

inline constexpr char kClassName[] = "MumianSkinMounterMain";

// Outer size at creation; the first list refresh sets the width. Pixels at
// 96 DPI: the window keeps the client area these give, scaled to its DPI.
inline constexpr int kWidth = 412;
inline constexpr int kHeight = 290;
inline constexpr int kStatusPanelWidth = 406;

// Child control ids.
inline constexpr int kStatusBarId = 100;
inline constexpr int kEmptyPictureId = 101;  // the picture shown while the list is empty

// Shown at start when the program folder cannot be written; the program
// then ends.
inline constexpr char kFolderNotWritable[] =
    "木棉皮肤挂载器无法在自己所在的文件夹中写入文件（设置、解压和重启都要用到它）。\r\n"
    "请把整个程序文件夹移动到可以写入的位置（例如 D:\\木棉皮肤挂载器），再重新打开。";

// Registers the class and creates the window visible but disabled. Returns
// nullptr when its creation handler ended the program instead.
HWND Create(HINSTANCE instance);

}  // namespace main_window
