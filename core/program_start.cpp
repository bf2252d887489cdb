#include "core/program_start.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <vector>

#include "core/app.h"
#include "core/main_window.h"
#include "core/text.h"
#include "desktop/tray_icon.h"
#include "skin/skin_attachment.h"

namespace program_start {

std::string ExecutableFolder() {
  std::vector<char> path(32768, '\0');
  DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::string full(path.data(), n);
  // The last backslash on a character boundary ends the folder.
  size_t cut = std::string::npos;
  for (size_t at = 0; at < full.size(); at += text::CharLength(full, at)) {
    if (full[at] == '\\') cut = at;
  }
  return cut == std::string::npos ? std::string() : full.substr(0, cut);
}

}  // namespace program_start

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  app::SetProgramFolder(program_start::ExecutableFolder());
  SetCurrentDirectoryA(app::ProgramFolder().c_str());

  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // Drag and drop and the shell need OLE on the interface thread.
  OleInitialize(nullptr);
  tray_icon::RegisterTaskbarMessage();
  skin::LoadEngine();

  if (main_window::Create(instance)) {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  OleUninitialize();
  return 0;  // every way out ends with exit code 0
}
