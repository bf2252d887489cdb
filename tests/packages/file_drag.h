// Drags files onto a point of the screen the way the shell does: an OLE drag
// with a CF_HDROP data object, dropped at once. The window under the point
// must belong to another process (a test driving a program, or a child
// process of a test) and be registered with RegisterDragDrop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test_packages {

// Initialises OLE on the calling thread for the drag. Returns the drop
// effect reported by the target (DROPEFFECT_NONE when nothing accepted it).
DWORD DragFilesOnto(POINT screenPoint, const std::vector<std::string>& paths);
// The same with wide paths, for names that no ANSI code page holds.
DWORD DragFilesOnto(POINT screenPoint, const std::vector<std::wstring>& paths);

}  // namespace test_packages
