#include "packages/package_commands.h"

#include <windows.h>

#include "core/app.h"
#include "packages/character_snapshot.h"
#include "packages/folder_ops.h"
#include "packages/game_paths.h"
#include "packages/mount_switch.h"
#include "packages/move_to_data.h"
#include "packages/operation_queue.h"
#include "packages/package_import.h"
#include "packages/skin_removal.h"

namespace package_commands {
namespace {

// Copies into the Skins folder that a killed import left under their
// temporary names.
void RemoveHalfCopies(const std::string& game) {
  std::string skins = game_paths::SkinsFolder(game);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((skins + "\\*" + std::string(folder_ops::kCopySuffix)).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string path = skins + "\\" + found.cFileName;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

}  // namespace

using packages::PackageUi;

void Drop(PackageUi& ui, std::string droppedText) {
  operation_queue::Post([&ui, text = std::move(droppedText)] { package_import::HandleDrop(ui, text); });
}

void Pause(PackageUi& ui, std::string fileName, std::string stateWord) {
  operation_queue::Post([&ui, name = std::move(fileName), state = std::move(stateWord)] {
    mount_switch::Pause(ui, name, state);
  });
}

void Resume(PackageUi& ui, std::string fileName, std::string stateWord) {
  operation_queue::Post([&ui, name = std::move(fileName), state = std::move(stateWord)] {
    mount_switch::Resume(ui, name, state);
  });
}

void Repair(PackageUi& ui) {
  operation_queue::Post([&ui] { mount_switch::Repair(ui); });
}

void Delete(PackageUi& ui, std::string fileName) {
  operation_queue::Post([&ui, name = std::move(fileName)] { skin_removal::RemoveOne(ui, name); });
}

void DeleteAll(PackageUi& ui) {
  operation_queue::Post([&ui] { skin_removal::RemoveAll(ui); });
}

void MoveToData(std::string fileName) {
  operation_queue::Post([name = std::move(fileName)] { move_to_data::Run(name); });
}

void Startup() {
  operation_queue::Post([] {
    folder_ops::ResetScratchFolder();
    const std::string game = app::GameFolder();
    if (game.empty()) return;
    RemoveHalfCopies(game);
    character_snapshot::TakeIfMissing(game);
  });
}

void Shutdown() {
  operation_queue::RunLastIfIdle([] { folder_ops::ResetScratchFolder(); });
}

}  // namespace package_commands
