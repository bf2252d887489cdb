#include "packages/move_to_data.h"

#include <windows.h>

#include "base/atomic_file.h"
#include "base/folder_listing.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/program_paths.h"
#include "packages/archive_extraction.h"
#include "packages/scratch_folder.h"

namespace move_to_data {

bool MergeFolder(const std::string& source, const std::string& destination) {
  if (!folder_ops::CreateFolderTree(destination)) return false;
  files::FolderListing listing(source + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    std::string from = source + "\\" + e.name;
    std::string to = destination + "\\" + e.name;
    bool ok = e.IsFolder() ? MergeFolder(from, to) : atomic_file::Copy(from, to, ".copying");
    if (!ok) return false;
  }
  return true;
}

void Run(std::string_view fileName) {
  scratch_folder::Reset();
  // With no row selected the archive path would be the Skins folder itself.
  if (fileName.empty()) return;
  const std::string game = paths::GameFolder();
  const std::string scratch = scratch_folder::Path();
  archive_extraction::Extract(game_paths::SkinPath(game, fileName), scratch);
  std::string source = scratch + "\\DATA";
  if (folder_ops::IsFolder(scratch + "\\Game\\DATA\\Characters")) source = scratch + "\\Game\\DATA";
  if (!folder_ops::IsFolder(source)) return;
  MergeFolder(source, game_paths::DataFolder(game));
}

}  // namespace move_to_data
