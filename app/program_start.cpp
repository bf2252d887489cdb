// The program entry: the start sequence and the message loop of the
// interface thread.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "app/main_window.h"
#include "base/program_paths.h"
#include "base/resource_data.h"
#include "desktop/self_restart.h"
#include "desktop/tray_icon.h"
#include "resources/resource_ids.h"
#include "theme/engine_host.h"

namespace {

// Every text and path of the program is GBK, handed to the ANSI API: under
// any other ANSI code page (English Windows, or the "UTF-8 for worldwide
// language support" option) menus and messages would be garbled and Chinese
// paths would fail. This box is the program's only wide-API text, so that it
// reads correctly there.
constexpr wchar_t kNeedsChineseLocale[] =
    L"木棉皮肤挂载器需要“中文(简体，中国)”系统区域设置（GBK，代码页 936）才能正确显示文字并处理中文路径。\r\n"
    L"请在“控制面板 → 区域 → 管理 → 更改系统区域设置”中选择“中文(简体，中国)”，"
    L"并取消勾选“Beta 版: 使用 Unicode UTF-8 提供全球语言支持”，重启电脑后再打开本程序。\r\n\r\n"
    L"This program needs the Chinese (Simplified, China) system locale (GBK, code page 936) to show its text and "
    L"handle Chinese paths. In Control Panel > Region > Administrative > Change system locale, choose "
    L"Chinese (Simplified, China), untick \"Beta: Use Unicode UTF-8 for worldwide language support\", restart "
    L"Windows and open the program again.";

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  if (GetACP() != 936) {
    MessageBoxW(nullptr, kNeedsChineseLocale, L"木棉皮肤挂载器", MB_ICONERROR | MB_TASKMODAL);
    return 0;
  }
  // A copy started by the self-restart lets the old copy end first.
  self_restart::WaitForRestartingCopy(commandLine ? commandLine : "");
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
