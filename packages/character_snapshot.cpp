#include "packages/character_snapshot.h"

#include <windows.h>

#include <memory>
#include <vector>

extern "C" {
#include "unzip.h"
#include "zip.h"
}

#include "core/app.h"
#include "packages/archive_extraction.h"
#include "packages/folder_ops.h"

namespace character_snapshot {
namespace {

constexpr std::string_view kTableSuffix = "_eventlookuptable.csv";

bool EndsWithIgnoringCase(std::string_view name, std::string_view lowerSuffix) {
  if (name.size() < lowerSuffix.size()) return false;
  std::string_view tail = name.substr(name.size() - lowerSuffix.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerSuffix[i]) return false;
  }
  return true;
}

zip_fileinfo InfoOf(const FILETIME& written, DWORD attributes) {
  zip_fileinfo info = {};
  WORD date = 0, time = 0;
  FileTimeToDosDateTime(&written, &date, &time);
  info.dosDate = (static_cast<uLong>(date) << 16) | time;
  info.external_fa = attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
  return info;
}

bool AddFile(zipFile zip, const std::string& path, const std::string& entry, const zip_fileinfo& info) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
  if (ok) {
    std::vector<char> buffer(64 * 1024);
    DWORD got = 0;
    while ((ok = ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != FALSE) && got > 0) {
      if (zipWriteInFileInZip(zip, buffer.data(), got) != ZIP_OK) {
        ok = false;
        break;
      }
    }
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  }
  CloseHandle(file);
  return ok;
}

// Adds the folder entry for `entry` ("Characters/Ahri/") and everything
// wanted below the folder `path`.
bool AddFolder(zipFile zip, const std::string& path, const std::string& entry, const zip_fileinfo& info) {
  if (zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) != ZIP_OK ||
      zipCloseFileInZip(zip) != ZIP_OK) {
    return false;
  }
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    zip_fileinfo childInfo = InfoOf(found.ftLastWriteTime, found.dwFileAttributes);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      ok = AddFolder(zip, path + "\\" + name, entry + name + "/", childInfo);
    } else if (EndsWithIgnoringCase(name, kTableSuffix)) {
      ok = AddFile(zip, path + "\\" + name, entry + name, childInfo);
    }
  } while (ok && FindNextFileA(find, &found));
  FindClose(find);
  return ok;
}

std::string CommentOf(const std::string& archivePath) {
  // The C library's buffered files: minizip reads headers a byte at a time,
  // which unbuffered Win32 reads make many times slower.
  zlib_filefunc64_def io;
  fill_fopen64_filefunc(&io);
  unzFile archive = unzOpen2_64(archivePath.c_str(), &io);
  if (!archive) return {};
  unz_global_info64 global;
  std::string comment;
  if (unzGetGlobalInfo64(archive, &global) == UNZ_OK && global.size_comment > 0) {
    std::vector<char> buffer(global.size_comment + 1, '\0');
    int got = unzGetGlobalComment(archive, buffer.data(), static_cast<uLong>(buffer.size()));
    if (got > 0) comment.assign(buffer.data(), static_cast<size_t>(got));
  }
  unzClose(archive);
  return comment;
}

}  // namespace

std::string SnapshotPath() { return app::ProgramFolder() + "\\Config\\Characters.zip"; }

bool HasSnapshotOf(std::string_view gameFolder) {
  return !gameFolder.empty() && folder_ops::IsFile(SnapshotPath()) && CommentOf(SnapshotPath()) == gameFolder;
}

bool TakeIfMissing(std::string_view gameFolder) {
  if (gameFolder.empty()) return false;
  if (HasSnapshotOf(gameFolder)) return true;
  std::string characters = std::string(gameFolder) + "\\Game\\DATA\\Characters";
  WIN32_FILE_ATTRIBUTE_DATA root;
  if (!GetFileAttributesExA(characters.c_str(), GetFileExInfoStandard, &root) ||
      !(root.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  folder_ops::CreateFolderTree(app::ProgramFolder() + "\\Config");
  std::string target = SnapshotPath();
  std::string temporary = target + ".writing";
  // The C library's buffered files: minizip reads headers a byte at a time,
  // which unbuffered Win32 reads make many times slower.
  zlib_filefunc64_def io;
  fill_fopen64_filefunc(&io);
  zipFile zip = zipOpen2_64(temporary.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
  if (!zip) return false;
  bool ok = AddFolder(zip, characters, "Characters/", InfoOf(root.ftLastWriteTime, root.dwFileAttributes));
  std::string comment(gameFolder);
  ok = zipClose(zip, comment.c_str()) == ZIP_OK && ok;
  if (ok) ok = MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  if (!ok) DeleteFileA(temporary.c_str());
  return ok;
}

void Restore(std::string_view gameFolder) {
  if (HasSnapshotOf(gameFolder)) {
    archive_extraction::Extract(SnapshotPath(), std::string(gameFolder) + "\\Game\\DATA\\",
                                archive_extraction::Writing::WholeFiles);
  }
  folder_ops::ResetScratchFolder();
}

}  // namespace character_snapshot
