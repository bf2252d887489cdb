/*
 * Opens the path once and fills an Identity from two queries on that one handle, so all its fields
 * describe the same file even if the path is renamed or replaced between them.
 */
#include "base/file_identity.h"

#include <windows.h>

#include <cstdio>

#include "base/file_system.h"
#include "base/win_handles.h"

namespace files {

std::optional<Identity> IdentityOf(std::string_view path) {
  // FILE_READ_ATTRIBUTES takes part in no sharing: the running game's own
  // handle on a package does not keep it from being looked at.
  win::UniqueFile file(Open(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  if (!file) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info = {};
  FILE_BASIC_INFO basic = {};
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as well, so folders are turned away here by
  // their attribute.
  if (!GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      !GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)) {
    return std::nullopt;
  }
  Identity identity;
  identity.volume = info.dwVolumeSerialNumber;
  // Widened before the shift, which a 32-bit value could not take: high 1 and low 2 give
  // 0x100000002.
  identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  identity.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  identity.lastWrite =
      (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  identity.changed = static_cast<uint64_t>(basic.ChangeTime.QuadPart);
  return identity;
}

std::string IdentityText(const Identity& identity) {
  // The longest text is 8 digits for the volume, 16 for each of the four others, four dashes and
  // the terminator: 77 characters.
  char text[96];
  std::snprintf(text, sizeof text, "%lx-%llx-%llx-%llx-%llx", static_cast<unsigned long>(identity.volume),
                static_cast<unsigned long long>(identity.index), static_cast<unsigned long long>(identity.size),
                static_cast<unsigned long long>(identity.lastWrite), static_cast<unsigned long long>(identity.changed));
  return text;
}

}  // namespace files
