/*
 * Derives the path afresh on each call; Reset removes the whole tree, so files unpacked earlier go
 * too.
 */
#include "packages/scratch_folder.h"

#include "base/folder_ops.h"
#include "base/program_paths.h"

namespace scratch_folder {

std::string Path() { return paths::ProgramFolder() + "\\zip"; }

void Reset() {
  std::string scratch = Path();
  folder_ops::RemoveFolderTree(scratch);
  folder_ops::CreateFolderTree(scratch);
}

}  // namespace scratch_folder
