// Listing a folder: the entries that match a pattern, in the order the file
// system reports them (FindFirstFile and FindNextFile, through the wide API
// so that a deep folder lists like any other).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/win_handles.h"

namespace files {

struct FolderEntry {
  std::string name;  // without its folder, in the ANSI code page
  DWORD attributes = 0;
  FILETIME lastWrite = {};
  uint64_t size = 0;  // of a file, in bytes

  bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  // A junction or symbolic link: removing it must not follow it.
  bool IsLink() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

// for (files::FolderEntry e; listing.Next(e);) ...
// "." and ".." are never reported. A pattern that matches nothing, or a
// folder that does not exist, lists nothing.
class FolderListing {
 public:
  explicit FolderListing(std::string_view pattern);
  bool Next(FolderEntry& entry);

 private:
  win::UniqueFind find_;
  WIN32_FIND_DATAW data_ = {};
  bool pending_ = false;  // data_ holds an entry not yet handed out
};

// The names of the files (not folders) that match `pattern`.
std::vector<std::string> FileNames(std::string_view pattern);

}  // namespace files
