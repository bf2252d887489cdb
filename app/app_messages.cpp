/*
 * Hands each text to the window as a heap copy that belongs to the receiver once posted; when the
 * post fails, the copy is deleted here.
 */
#include "app/app_messages.h"

#include <string>

namespace msg {
namespace {

bool PostText(HWND window, UINT message, std::string_view text) {
  auto* owned = new std::string(text);
  if (PostMessageA(window, message, 0, reinterpret_cast<LPARAM>(owned))) return true;
  delete owned;
  return false;
}

}  // namespace

bool PostNotice(HWND window, std::string_view text) { return PostText(window, kSetNotice, text); }

bool PostProgress(HWND window, std::string_view text) { return PostText(window, kSetProgress, text); }

// No string is allocated: the zero lParam itself is the end mark.
bool PostProgressEnd(HWND window) { return PostMessageA(window, kSetProgress, 0, 0) != FALSE; }

}  // namespace msg
