#include "packages/champion_backup.h"

#include <windows.h>

#include <vector>

#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/settings.h"

namespace champion_backup {
namespace {

constexpr std::string_view kStagingSuffix = ".new";

// Moves every file of the tree `from` to the same place below `to`, for a
// folder that one rename cannot move (another drive). `moved` collects what
// went, so that a failure can take it back.
bool MoveFiles(const std::string& from, const std::string& to, std::vector<std::pair<std::string, std::string>>& moved) {
  if (!folder_ops::CreateFolderTree(to)) return false;
  files::FolderListing listing(from + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    std::string source = from + "\\" + e.name;
    std::string target = to + "\\" + e.name;
    if (e.IsFolder() && !e.IsLink()) {
      if (!MoveFiles(source, target, moved)) return false;
      continue;
    }
    if (!files::Move(source, target, MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) return false;
    moved.emplace_back(source, target);
  }
  return true;
}

// Moves the folder `from` to `to` (which must not exist): one rename when
// both are on one drive, file by file otherwise. All or nothing.
bool MoveFolder(const std::string& from, const std::string& to) {
  if (files::Move(from, to, 0)) return true;
  std::vector<std::pair<std::string, std::string>> moved;
  if (MoveFiles(from, to, moved)) {
    folder_ops::RemoveFolderTree(from);
    return true;
  }
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    files::Move(it->second, it->first, MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
  }
  folder_ops::RemoveFolderTree(to);
  return false;
}

}  // namespace

std::string Folder() { return settings::ConfigFolder() + "\\角色备份"; }

std::string FailedMessage(std::string_view packageName) {
  return "无法把皮肤包“" + std::string(packageName) +
         "”对应英雄的数据文件夹移入备份（Config\\角色备份），其中的文件可能正被游戏使用。\r\n"
         "请先关闭游戏再试。游戏文件保持原样。";
}

Move::~Move() {
  if (moved_) Undo();
}

bool Move::Begin(std::string_view gameFolder, std::string_view hero) {
  if (hero.empty()) return true;
  const std::string characters = game_paths::CharactersFolder(gameFolder);
  // The folder's name as the game spells it ("Ahri" for the key "ahri"), so
  // that an undo puts it back under the same name.
  std::string name;
  files::FolderListing listing(characters + "\\" + std::string(hero));
  for (files::FolderEntry e; listing.Next(e);) {
    if (e.IsFolder() && !e.IsLink()) name = e.name;
  }
  if (name.empty()) return true;
  source_ = characters + "\\" + name;
  backup_ = Folder() + "\\" + name;
  staging_ = backup_ + std::string(kStagingSuffix);
  if (!folder_ops::CreateFolderTree(Folder())) return false;
  // A move that a killed run left uncommitted holds the player's newest
  // files: it becomes the backup before anything else happens.
  if (folder_ops::IsFolder(staging_)) {
    folder_ops::RemoveFolderTree(backup_);
    files::Move(staging_, backup_, 0);
    folder_ops::RemoveFolderTree(staging_);
  }
  moved_ = MoveFolder(source_, staging_);
  return moved_;
}

void Move::Commit() {
  if (!moved_) return;
  moved_ = false;
  folder_ops::RemoveFolderTree(backup_);
  // Should the rename fail, the content stays in the staging folder, which
  // the next move of this champion takes as its backup.
  files::Move(staging_, backup_, 0);
}

void Move::Undo() {
  if (!moved_) return;
  moved_ = false;
  // Whatever the operation put in the champion's folder meanwhile makes way
  // for the player's own files.
  folder_ops::RemoveFolderTree(source_);
  MoveFolder(staging_, source_);
}

}  // namespace champion_backup
