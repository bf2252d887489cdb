#include "packages/package_commands.h"

#include <windows.h>

#include <atomic>

#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/mount_list.h"
#include "base/game_paths.h"
#include "base/program_paths.h"
#include "packages/character_snapshot.h"
#include "packages/content_conflicts.h"
#include "packages/contents_cache.h"
#include "packages/hero_discovery.h"
#include "packages/mount_check_fixes.h"
#include "packages/mount_switch.h"
#include "packages/lost_mounts.h"
#include "packages/mount_sets.h"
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
    files::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
    files::Delete(path);
  }
}

// Queues `job`; a result left in the status panel by the operation before
// (移至DATA's) makes way for the notice when the next one starts.
void Queue(packages::PackageUi& ui, std::function<void()> job) {
  operation_queue::Post([&ui, job = std::move(job)] {
    ui.ClearStatus();
    job();
  });
}

}  // namespace

using packages::PackageUi;

std::string NameNotInCodePageMessage(const std::vector<std::string>& names) {
  std::string text = "以下文件的名字含有本程序无法处理的字符（如表情符号，显示为“?”），请重命名后再拖入：\r\n";
  for (const std::string& name : names) text += "\r\n" + name;
  return text;
}

void Drop(PackageUi& ui, drop_target::DroppedFiles dropped) {
  Queue(ui, [&ui, dropped = std::move(dropped)] {
    if (!dropped.namesNotInCodePage.empty()) {
      ui.Show(NameNotInCodePageMessage(dropped.namesNotInCodePage), packages::kErrorBox);
      return;
    }
    package_import::HandleDrop(ui, dropped.text);
  });
}

void DropAgain(PackageUi& ui, std::string droppedText, package_import::ConflictAnswers answers) {
  Queue(ui, [&ui, text = std::move(droppedText), answers = std::move(answers)] {
    package_import::HandleDrop(ui, text, &answers);
  });
}

void SaveSet(PackageUi& ui, std::string name) {
  Queue(ui, [&ui, name = std::move(name)] { mount_sets::Save(ui, name); });
}

void RemoveSet(PackageUi& ui, std::string name) {
  Queue(ui, [&ui, name = std::move(name)] { mount_sets::Remove(ui, name); });
}

void ApplySet(PackageUi& ui, std::string name) {
  Queue(ui, [&ui, name = std::move(name)] { mount_sets::Apply(ui, name); });
}

void Remount(PackageUi& ui, std::vector<std::string> names) {
  Queue(ui, [&ui, names = std::move(names)] { lost_mounts::Remount(ui, names); });
}

void ForgetLostMounts(PackageUi& ui, std::vector<std::string> names) {
  Queue(ui, [names = std::move(names)] { lost_mounts::Forget(names); });
}

void Pause(PackageUi& ui, std::string fileName) {
  Queue(ui, [&ui, name = std::move(fileName)] { mount_switch::Pause(ui, name); });
}

void Resume(PackageUi& ui, std::string fileName) {
  Queue(ui, [&ui, name = std::move(fileName)] { mount_switch::Resume(ui, name); });
}

void Repair(PackageUi& ui) {
  Queue(ui, [&ui] { mount_switch::Repair(ui); });
}

void UndoRepair(PackageUi& ui) {
  Queue(ui, [&ui] { mount_switch::UndoRepair(ui); });
}

void Delete(PackageUi& ui, std::string fileName) {
  Queue(ui, [&ui, name = std::move(fileName)] { skin_removal::RemoveOne(ui, name); });
}

void DeleteAll(PackageUi& ui) {
  Queue(ui, [&ui] { skin_removal::RemoveAll(ui); });
}

void MoveToData(PackageUi& ui, std::string fileName) {
  Queue(ui, [&ui, name = std::move(fileName)] { move_to_data::Run(ui, name); });
}

namespace {

constexpr unsigned kDiscoveryBudgetMs = 1000;

}  // namespace

void AfterRefresh(PackageUi& ui) {
  // One waiting run serves every refresh before it starts: it reads the
  // folder as it is then.
  static std::atomic<bool> waiting{false};
  if (waiting.exchange(true)) return;
  operation_queue::Post([&ui] {
    waiting = false;
    const std::string game = paths::GameFolder();
    if (game.empty()) return;
    // A second at a time: the refresh this asks for brings the next turn,
    // behind whatever the player asked for meanwhile.
    const std::vector<std::string> listed = game_paths::ListedPackages(game);
    std::vector<std::string> paths;
    for (const std::string& name : listed) paths.push_back(game_paths::SkinPath(game, name));
    contents_cache::Shared().KeepOnly(paths);
    bool finished = true;
    size_t heroes = hero_discovery::FindMissing(game, listed, kDiscoveryBudgetMs, &finished);
    bool marks = content_conflicts::Update(game);
    if (heroes > 0 || marks || !finished) ui.RefreshList();
  });
}

void RemoveMissingLine(PackageUi& ui, std::string name) {
  Queue(ui, [&ui, name = std::move(name)] { mount_check_fixes::RemoveMissingLine(ui, name); });
}

void MergeDuplicateLines(PackageUi& ui, std::string name) {
  Queue(ui, [&ui, name = std::move(name)] { mount_check_fixes::MergeDuplicateLines(ui, name); });
}

void Startup() {
  operation_queue::Post([] {
    scratch_folder::Reset();
    const std::string game = paths::GameFolder();
    if (game.empty()) return;
    RemoveHalfCopies(game);
    character_snapshot::TakeIfMissing(game);
    mount_list::SetRecordFile(lost_mounts::RecordFile());
    mount_list::RecordIfMissing(game);
  });
}

void Shutdown() {
  operation_queue::RunLastIfIdle([] { scratch_folder::Reset(); });
}

}  // namespace package_commands
