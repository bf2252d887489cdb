/*
 * Shows a task-modal ANSI message box.
 */
#include "base/message_box.h"

#include <string>

namespace ui {

int ShowMessage(std::string_view text, UINT flags, std::string_view caption, HWND owner) {
  // Views may lack the terminating zero MessageBoxA needs.
  std::string t(text), c(caption);
  return MessageBoxA(owner, t.c_str(), c.c_str(), flags | MB_TASKMODAL);
}

}  // namespace ui
