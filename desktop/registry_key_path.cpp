/*
 * Pure text rules for registry access, kept apart from the system calls.
 */
#include "desktop/registry_key_path.h"

#include "base/text.h"

namespace registry {

KeyPath ParseKeyPath(std::string_view fullPath) {
  int slash = text::Find(fullPath, "\\");
  if (slash == -1) return {};
  // text::Find counts from 1. In "HKEY_USERS\X" it gives 11, so the root is the first 10
  // characters and the subkey starts at index 11, just past the backslash.
  std::string_view rootName = fullPath.substr(0, static_cast<size_t>(slash - 1));
  KeyPath path;
  if (rootName == "HKEY_CLASSES_ROOT") {
    path.root = Root::kClassesRoot;
  } else if (rootName == "HKEY_CURRENT_USER") {
    path.root = Root::kCurrentUser;
  } else if (rootName == "HKEY_LOCAL_MACHINE") {
    path.root = Root::kLocalMachine;
  } else if (rootName == "HKEY_USERS") {
    path.root = Root::kUsers;
  } else {
    return {};
  }
  path.subKey = std::string(fullPath.substr(static_cast<size_t>(slash)));
  return path;
}

std::string TextFromValueData(std::string_view data) {
  size_t zero = data.find('\0');
  return std::string(zero == std::string_view::npos ? data : data.substr(0, zero));
}

}  // namespace registry
