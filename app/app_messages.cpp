#include "app/app_messages.h"

#include <string>

namespace msg {

bool PostStatus(HWND window, std::string_view text) {
  auto* owned = new std::string(text);
  if (PostMessageA(window, kSetStatus, 0, reinterpret_cast<LPARAM>(owned))) return true;
  delete owned;
  return false;
}

}  // namespace msg
