#include "packages/move_to_data.h"

#include <windows.h>

#include "core/app.h"
#include "packages/archive_extraction.h"
#include "packages/folder_ops.h"
#include "packages/game_paths.h"

namespace move_to_data {

bool MergeFolder(const std::string& source, const std::string& destination) {
  if (!folder_ops::CreateFolderTree(destination)) return false;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((source + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string from = source + "\\" + name;
    std::string to = destination + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ok = MergeFolder(from, to);
    } else {
      ok = folder_ops::CopyFileWhole(from, to, false);
    }
  } while (ok && FindNextFileA(find, &found));
  FindClose(find);
  return ok;
}

void Run(std::string_view fileName) {
  folder_ops::ResetScratchFolder();
  // With no row selected the archive path would be the Skins folder itself.
  if (fileName.empty()) return;
  const std::string game = app::GameFolder();
  const std::string scratch = folder_ops::ScratchFolder();
  archive_extraction::Extract(game_paths::SkinPath(game, fileName), scratch);
  std::string source = scratch + "\\DATA";
  if (folder_ops::IsFolder(scratch + "\\Game\\DATA\\Characters")) source = scratch + "\\Game\\DATA";
  if (!folder_ops::IsFolder(source)) return;
  MergeFolder(source, game_paths::DataFolder(game));
}

}  // namespace move_to_data
