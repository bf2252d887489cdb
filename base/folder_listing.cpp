/*
 * Walks a folder through one find handle, keeping the next entry read ahead in data_ until the
 * walk ends.
 */
#include "base/folder_listing.h"

#include <cwchar>

#include "base/file_system.h"

namespace files {

FolderListing::FolderListing(std::string_view pattern) {
  find_ = win::UniqueFind(FindFirstFileW(WidePath(pattern).c_str(), &data_));
  // FindFirstFileW has already delivered an entry, so the first Next hands out data_ before it
  // asks for more.
  pending_ = find_.valid();
}

bool FolderListing::Next(FolderEntry& entry) {
  while (pending_) {
    bool dots = std::wcscmp(data_.cFileName, L".") == 0 || std::wcscmp(data_.cFileName, L"..") == 0;
    if (!dots) {
      entry.name = Narrow(data_.cFileName);
      entry.attributes = data_.dwFileAttributes;
      entry.lastWrite = data_.ftLastWriteTime;
      entry.size = uint64_t{data_.nFileSizeHigh} << 32 | data_.nFileSizeLow;
    }
    // Reading ahead overwrites data_, so it must come after the fields are copied out.
    pending_ = FindNextFileW(find_.get(), &data_) != FALSE;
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
