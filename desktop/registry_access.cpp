/*
 * Reads a registry value by splitting the full path, opening the key under its root and querying
 * the data in two steps. A bad root name, a missing key and a failed query all end as the empty
 * text, so callers cannot tell them from an empty value.
 */
#include "desktop/registry_access.h"

#include <windows.h>

#include <vector>

#include "base/win_handles.h"
#include "desktop/registry_key_path.h"

namespace registry {
namespace {

HKEY RootKey(Root root) {
  switch (root) {
    case Root::kClassesRoot: return HKEY_CLASSES_ROOT;
    case Root::kCurrentUser: return HKEY_CURRENT_USER;
    case Root::kLocalMachine: return HKEY_LOCAL_MACHINE;
    case Root::kUsers: return HKEY_USERS;
    case Root::kNone: break;
  }
  return nullptr;
}

// Opens the key, or creates it with every missing key on the way.
win::UniqueRegKey OpenKey(std::string_view fullKeyPath, bool create) {
  KeyPath path = ParseKeyPath(fullKeyPath);
  HKEY root = RootKey(path.root);
  win::UniqueRegKey key;
  if (!root) return key;
  LONG status = create ? RegCreateKeyA(root, path.subKey.c_str(), key.receive())
                       : RegOpenKeyA(root, path.subKey.c_str(), key.receive());
  if (status != ERROR_SUCCESS) key.release();
  return key;
}

}  // namespace

std::string ReadTextValue(std::string_view fullKeyPath, std::string_view valueName) {
  win::UniqueRegKey key = OpenKey(fullKeyPath, false);
  if (!key) return {};
  std::string name(valueName);
  DWORD size = 0;
  // Asks for the size only. The status can be ignored: on failure the size stays 0, and the second
  // query reports the error.
  RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, nullptr, &size);
  std::vector<char> data(size);
  DWORD got = size;
  // If the value has grown since the size was asked, the buffer is too small, the call fails and
  // the result is empty.
  LONG status = RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr,
                                 size ? reinterpret_cast<BYTE*>(data.data()) : nullptr, &got);
  key.Reset();
  if (status != ERROR_SUCCESS) return {};
  // With a size of 0 the query had no buffer and may still succeed with a larger `got`; the
  // smaller number keeps the view inside `data`.
  return TextFromValueData(std::string_view(data.data(), std::min<DWORD>(got, size)));
}

}  // namespace registry
