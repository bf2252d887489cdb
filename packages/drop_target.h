// Files dropped on a window from the shell, through OLE drag and
// drop (a window with only DragAcceptFiles receives nothing from an OLE drag
// source under Wine).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace drop_target {

// What one drop delivers, on the window's thread.
struct DroppedFiles {
  // The Dropped-file text: one path alone, or each path followed by CR LF.
  std::string text;
  // Names that code page 936 cannot hold (an emoji, some symbols), each with
  // "?" where a character is missing: such a file cannot be opened through
  // the ANSI API under the name the drop would give.
  std::vector<std::string> namesNotInCodePage;
};
using DropHandler = std::function<void(DroppedFiles dropped)>;

// Registers a drop target for `window`, which accepts file drops (CF_HDROP)
// as copies. OLE must be initialised on the calling thread, which must be the
// window's. False when the registration failed.
bool Register(HWND window, DropHandler handler);

// Takes the registration back (before the window is destroyed).
void Revoke(HWND window);

}  // namespace drop_target
