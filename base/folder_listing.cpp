#include "base/folder_listing.h"

#include <cstring>

namespace files {

FolderListing::FolderListing(std::string_view pattern) {
  std::string p(pattern);
  find_ = win::UniqueFind(FindFirstFileA(p.c_str(), &data_));
  pending_ = find_.valid();
}

bool FolderListing::Next(FolderEntry& entry) {
  while (pending_) {
    bool dots = std::strcmp(data_.cFileName, ".") == 0 || std::strcmp(data_.cFileName, "..") == 0;
    if (!dots) {
      entry.name = data_.cFileName;
      entry.attributes = data_.dwFileAttributes;
      entry.lastWrite = data_.ftLastWriteTime;
    }
    pending_ = FindNextFileA(find_.get(), &data_) != FALSE;
    if (!dots) return true;
  }
  return false;
}

std::vector<std::string> FileNames(std::string_view pattern) {
  std::vector<std::string> names;
  FolderListing listing(pattern);
  for (FolderEntry e; listing.Next(e);) {
    if (!e.IsFolder()) names.push_back(std::move(e.name));
  }
  return names;
}

}  // namespace files
