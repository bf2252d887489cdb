#include "packages/folder_ops.h"

#include <windows.h>

#include <string>

#include "core/text.h"

namespace folder_ops {
namespace {

bool IsFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool CreateFolderTree(std::string_view path) {
  std::string full(path);
  while (full.size() > 3 && text::EndsWith(full, "\\") ) full.pop_back();
  if (full.empty()) return false;
  if (IsFolder(full)) return true;
  // Walk the characters, not the bytes: a GBK trail byte can be a backslash.
  for (size_t at = 0; at < full.size(); at += text::CharLength(full, at)) {
    if (full[at] != '\\' || at == 0) continue;
    std::string prefix = full.substr(0, at);
    if (prefix.size() == 2 && prefix[1] == ':') continue;  // drive
    if (!IsFolder(prefix)) CreateDirectoryA(prefix.c_str(), nullptr);
  }
  CreateDirectoryA(full.c_str(), nullptr);
  return IsFolder(full);
}

}  // namespace folder_ops
