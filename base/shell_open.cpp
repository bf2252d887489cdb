#include "base/shell_open.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace shell_open {

void Open(std::string_view target) {
  std::string file(target);
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;
  // NOASYNC: the caller may be a worker thread that ends right after.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = "open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExA(&info);
}

}  // namespace shell_open
