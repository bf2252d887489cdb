#include "packages/package_commands.h"

#include <windows.h>

#include "base/folder_listing.h"
#include "base/game_paths.h"
#include "base/program_paths.h"
#include "packages/character_snapshot.h"
#include "packages/mount_switch.h"
#include "packages/move_to_data.h"
#include "packages/operation_queue.h"
#include "packages/package_import.h"
#include "packages/scratch_folder.h"
#include "packages/skin_removal.h"

namespace package_commands {
namespace {

// Copies into the Skins folder that a killed import left under their
// temporary names.
void RemoveHalfCopies(const std::string& game) {
  std::string skins = game_paths::SkinsFolder(game);
  for (const std::string& name : files::FileNames(skins + "\\*" + std::string(package_import::kCopySuffix))) {
    std::string path = skins + "\\" + name;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  }
}

}  // namespace

using packages::PackageUi;

void Drop(PackageUi& ui, std::string droppedText) {
  operation_queue::Post([&ui, text = std::move(droppedText)] { package_import::HandleDrop(ui, text); });
}

void Pause(PackageUi& ui, std::string fileName) {
  operation_queue::Post([&ui, name = std::move(fileName)] { mount_switch::Pause(ui, name); });
}

void Resume(PackageUi& ui, std::string fileName) {
  operation_queue::Post([&ui, name = std::move(fileName)] { mount_switch::Resume(ui, name); });
}

void Repair(PackageUi& ui) {
  operation_queue::Post([&ui] { mount_switch::Repair(ui); });
}

void UndoRepair(PackageUi& ui) {
  operation_queue::Post([&ui] { mount_switch::UndoRepair(ui); });
}

void Delete(PackageUi& ui, std::string fileName) {
  operation_queue::Post([&ui, name = std::move(fileName)] { skin_removal::RemoveOne(ui, name); });
}

void DeleteAll(PackageUi& ui) {
  operation_queue::Post([&ui] { skin_removal::RemoveAll(ui); });
}

void MoveToData(PackageUi& ui, std::string fileName) {
  operation_queue::Post([&ui, name = std::move(fileName)] { move_to_data::Run(ui, name); });
}

void Startup() {
  operation_queue::Post([] {
    scratch_folder::Reset();
    const std::string game = paths::GameFolder();
    if (game.empty()) return;
    RemoveHalfCopies(game);
    character_snapshot::TakeIfMissing(game);
  });
}

void Shutdown() {
  operation_queue::RunLastIfIdle([] { scratch_folder::Reset(); });
}

}  // namespace package_commands
