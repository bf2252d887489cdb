// Files dropped on a window from the shell, through OLE drag and
// drop (a window with only DragAcceptFiles receives nothing from an OLE drag
// source under Wine).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace drop_target {

// Gets the Dropped-file text of one drop: one path alone, or each path
// followed by CR LF. Runs on the window's thread.
using DropHandler = std::function<void(std::string droppedText)>;

// Registers a drop target for `window`, which accepts file drops (CF_HDROP)
// as copies. OLE must be initialised on the calling thread, which must be the
// window's. False when the registration failed.
bool Register(HWND window, DropHandler handler);

// Takes the registration back (before the window is destroyed).
void Revoke(HWND window);

}  // namespace drop_target
