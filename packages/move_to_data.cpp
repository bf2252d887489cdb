#include "packages/move_to_data.h"

#include <windows.h>

#include <vector>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/program_paths.h"
#include "packages/archive_extraction.h"
#include "packages/progress_report.h"
#include "packages/scratch_folder.h"

namespace move_to_data {
namespace {

// A copy into Game\DATA goes through this name first.
constexpr std::string_view kCopying = ".copying";

// What one move does to Game\DATA, so that a failure can take it back.
class Merge {
 public:
  Merge(std::string source, std::string destination, std::string saved, progress_report::StepFunction progress)
      : source_(std::move(source)),
        destination_(std::move(destination)),
        saved_(std::move(saved)),
        progress_(std::move(progress)) {}

  // Copies the tree; on failure everything is put back and false returned.
  bool Run() {
    total_ = CountFiles(source_);
    if (CopyTree("")) return true;
    Undo();
    return false;
  }

 private:
  static uint64_t CountFiles(const std::string& folder) {
    uint64_t count = 0;
    files::FolderListing listing(folder + "\\*");
    for (files::FolderEntry e; listing.Next(e);) count += e.IsFolder() ? CountFiles(folder + "\\" + e.name) : 1;
    return count;
  }

  bool CopyTree(const std::string& relative) {
    std::string to = relative.empty() ? destination_ : destination_ + "\\" + relative;
    if (!folder_ops::IsFolder(to)) {
      if (!folder_ops::CreateFolderTree(to)) return false;
      createdFolders_.push_back(to);
    }
    std::string from = relative.empty() ? source_ : source_ + "\\" + relative;
    files::FolderListing listing(from + "\\*");
    for (files::FolderEntry e; listing.Next(e);) {
      std::string child = relative.empty() ? e.name : relative + "\\" + e.name;
      if (e.IsFolder() ? !CopyTree(child) : !CopyOneFile(child)) return false;
    }
    return true;
  }

  bool CopyOneFile(const std::string& relative) {
    std::string target = destination_ + "\\" + relative;
    if (folder_ops::IsFile(target)) {
      // The game's file is saved before it is replaced.
      std::string keep = saved_ + "\\" + relative;
      size_t folderEnd = keep.find_last_of('\\');
      if (!folder_ops::CreateFolderTree(keep.substr(0, folderEnd)) || !files::Copy(target, keep)) {
        return false;
      }
      replaced_.push_back(relative);
    } else {
      added_.push_back(target);
    }
    bool copied = atomic_file::Copy(source_ + "\\" + relative, target, kCopying);
    progress_(++copiedFiles_, total_);
    return copied;
  }

  void Undo() {
    for (const std::string& relative : replaced_) {
      atomic_file::Copy(saved_ + "\\" + relative, destination_ + "\\" + relative, kCopying);
    }
    for (const std::string& path : added_) {
      files::SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
      files::Delete(path);
    }
    // Deepest first; a folder that holds anything else stays.
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it) files::RemoveFolder(*it);
  }

  std::string source_, destination_, saved_;
  std::vector<std::string> replaced_;        // relative paths whose old file is saved
  std::vector<std::string> added_;           // files that did not exist before
  std::vector<std::string> createdFolders_;  // in the order made
  progress_report::StepFunction progress_;
  uint64_t total_ = 0, copiedFiles_ = 0;
};

}  // namespace

std::string DoneStatus(std::string_view fileName) { return "已将 " + std::string(fileName) + " 移至DATA"; }

void Run(packages::PackageUi& ui, std::string_view fileName) {
  // With no row selected the archive path would be the Skins folder itself.
  if (fileName.empty()) return;
  scratch_folder::Reset();
  const std::string game = paths::GameFolder();
  const std::string unpacked = scratch_folder::Path() + "\\package";
  bool done = false;
  {
    const std::string archive = game_paths::SkinPath(game, fileName);
    progress_report::Report report(ui, "正在移至DATA " + std::string(fileName),
                                   files::Size(archive) >= progress_report::Report::kLargeBytes);
    // The whole package first: nothing is copied from one that cannot be
    // unpacked whole.
    done = archive_extraction::Extract(archive, unpacked,
                                       archive_extraction::Writing::Direct,
                                       report.Step(0, 50)) == archive_extraction::Outcome::kOk;
    if (done) {
      std::string source = folder_ops::IsFolder(unpacked + "\\Game\\DATA\\Characters") ? unpacked + "\\Game\\DATA"
                                                                                       : unpacked + "\\DATA";
      done = folder_ops::IsFolder(source) &&
             Merge(source, game_paths::DataFolder(game), scratch_folder::Path() + "\\replaced", report.Step(50, 100))
                 .Run();
    }
  }
  scratch_folder::Reset();
  if (!done) {
    ui.Show(kFailed, packages::kErrorBox);
    return;
  }
  ui.ShowStatus(DoneStatus(fileName));
}

}  // namespace move_to_data
