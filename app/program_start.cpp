// The program entry: the start sequence and the message loop of the
// interface thread.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/main_window.h"
#include "base/program_paths.h"
#include "base/resource_data.h"
#include "desktop/tray_icon.h"
#include "resources/resource_ids.h"
#include "theme/engine_host.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  paths::SetProgramFolder(paths::ExecutableFolder());
  // The current directory stays the program folder for the whole run: the
  // self-restart's batch file starts the program by its name relative to it.
  SetCurrentDirectoryA(paths::ProgramFolder().c_str());

  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // Drag and drop and the shell need OLE on the interface thread.
  OleInitialize(nullptr);
  tray_icon::RegisterTaskbarMessage();
  theme::LoadEngine(resource_data::Bytes(IDR_THEME_ENGINE));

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
