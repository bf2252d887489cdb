/*
 * Finds a resource by number and views it in the loaded image, so nothing is copied or freed.
 */
#include "base/resource_data.h"

#include <windows.h>

namespace resource_data {

std::string_view Bytes(int id) {
  // A null module means the process's executable, even for code in a DLL.
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

}  // namespace resource_data
