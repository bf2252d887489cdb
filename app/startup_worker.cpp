#include "app/startup_worker.h"

#include <objbase.h>

#include <memory>
#include <string>

#include "app/app_messages.h"
#include "app/command_ids.h"
#include "app/game_folder_window.h"
#include "base/file_system.h"
#include "base/folder_ops.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/shell_open.h"
#include "base/version.h"
#include "base/win_handles.h"
#include "online/startup_notice.h"
#include "packages/package_commands.h"

namespace startup {
namespace {

// Opens the new-features file beside the program with its associated viewer.
// A missing file or a missing association fails without a word.
void OpenNewFeaturesFile() {
  std::string path = paths::ProgramFolder() + "\\新版特性.txt";
  if (files::Attributes(path) == INVALID_FILE_ATTRIBUTES) return;
  shell_open::Open(path);
}

struct Start {
  HWND mainWindow;
  packages::PackageUi* ui;
};

void RunSteps(HWND mainWindow, packages::PackageUi& ui) {
  folder_ops::CreateFolderTree(settings::ConfigFolder());

  std::string gameFolder = settings::ReadGameFolder();
  if (gameFolder.empty()) {
    // Ends the process one way or the other: a restart or the end of the program.
    game_folder_window::RunModal(mainWindow);
    return;
  }
  paths::SetGameFolder(gameFolder);
  mount_list::RemoveStrayTemporary(gameFolder);

  if (settings::ReadVersion() != product::kVersion) {
    settings::WriteVersion(product::kVersion);
    OpenNewFeaturesFile();
  }

  // Posted in this order, so the list is filled before the window takes input.
  PostMessageA(mainWindow, msg::kRefreshList, 0, 0);
  // Scratch folder reset (and the game's character snapshot, once per game
  // folder), queued with the package operations so it never overlaps one.
  package_commands::Startup(ui);
  PostMessageA(mainWindow, msg::kStartupDone, 0, 0);

  // The network only now, with the window already usable: the fetch ends by
  // its deadline whatever the server does, and its notice comes when it comes.
  startup_notice::Notice notice = startup_notice::FetchNotice();
  if (!IsWindow(mainWindow)) return;
  msg::PostNotice(mainWindow, notice.statusText);

  // The user may already be working when this asks.
  startup_notice::RunUpdatePrompt(notice.fields, [mainWindow] {
    // Posted: the window closes the way its "退出" item closes it, and the
    // program ends when its message loop does.
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(cmd::kExit, 0), 0);
  });
}

DWORD WINAPI WorkerMain(void* parameter) {
  std::unique_ptr<Start> start(static_cast<Start*>(parameter));
  // The shell's open verb wants COM on the calling thread.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  RunSteps(start->mainWindow, *start->ui);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

}  // namespace

void StartWorker(HWND mainWindow, packages::PackageUi& ui) {
  auto* start = new Start{mainWindow, &ui};
  // Nobody waits for the worker: its handle is closed at once.
  win::UniqueKernelObject thread(CreateThread(nullptr, 0, WorkerMain, start, 0, nullptr));
  if (!thread) delete start;
}

}  // namespace startup
