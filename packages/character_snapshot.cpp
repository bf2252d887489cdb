/*
 * Keeps a zip of the game's event lookup tables and folder tree below Characters, and puts it back
 * into Game\DATA on request. The archive comment holds the game folder the zip was taken from, and
 * the public functions compare it before they use the zip. TakeIfMissing builds the whole archive
 * from disk, while Refresh reads it into memory, applies a list of changes and writes it anew;
 * both write to a temporary file that replaces the old one only once complete. A marker file
 * beside the zip carries a wanted restore over to a later run. HoldsOnlyStock compares a
 * champion's folder with the zip's sizes and checksums.
 */
#include "packages/character_snapshot.h"

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/folder_listing.h"
#include "base/folder_move.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/program_paths.h"
#include "base/text.h"
#include "base/win_handles.h"
#include "packages/archive_extraction.h"
#include "packages/game_files_watch.h"
#include "packages/scratch_folder.h"
#include "packages/zip_archive.h"

namespace character_snapshot {
namespace {

// Must stay lower case: EndsWithIgnoringCase folds the file's name only, not the suffix it is
// given.
constexpr std::string_view kTableSuffix = "_eventlookuptable.csv";

// Folds A to Z byte by byte, so "Skin0_EventLookupTable.CSV" matches the suffix
// "_eventlookuptable.csv". A name shorter than the suffix is turned down first, as the subtraction
// below would wrap around.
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

// Packs the DOS date into the high 16 bits and the time into the low ones: 2026-12-16 09:33:12
// gives 0x5D90 and 0x4C26, so 0x5D904C26. A time DOS cannot express, such as the zero FILETIME
// that Refresh passes, leaves both at 0. Of the attributes only folder and read-only are kept.
zip_fileinfo InfoOf(const FILETIME& written, DWORD attributes) {
  zip_fileinfo info = {};
  WORD date = 0, time = 0;
  FileTimeToDosDateTime(&written, &date, &time);
  info.dosDate = (static_cast<uLong>(date) << 16) | time;
  info.external_fa = attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
  return info;
}

// The whole file, or nothing when it cannot be read (held open by the game
// without sharing, no right to read it). The tables are small.
std::optional<std::string> ReadWhole(const std::string& path) {
  win::UniqueFile file(files::Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  if (!file) return std::nullopt;
  std::string bytes;
  std::vector<char> buffer(64 * 1024);
  DWORD got = 0;
  for (;;) {
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return std::nullopt;
    // A successful read of 0 bytes is the end of the file, so an empty file gives an empty string
    // and not nullopt.
    if (got == 0) return bytes;
    bytes.append(buffer.data(), got);
  }
}

// Adds one table. A table that cannot be read is left out of the snapshot
// rather than dropping the snapshot whole: every other file still comes back.
bool AddFile(zipFile zip, const std::string& path, const std::string& entry, const zip_fileinfo& info) {
  std::optional<std::string> bytes = ReadWhole(path);
  if (!bytes) return true;
  if (zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
    return false;
  }
  // The entry is closed even when the write failed, hence the close stands before "&& ok"; an
  // entry left open would get in the way of the archive's own closing.
  bool ok = zipWriteInFileInZip(zip, bytes->data(), static_cast<unsigned>(bytes->size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// Adds the folder entry for `entry` ("Characters/Ahri/") and everything
// wanted below the folder `path`.
bool AddFolder(zipFile zip, const std::string& path, const std::string& entry, const zip_fileinfo& info) {
  // A name ending in "/" is what marks an entry as a folder, here and in ReadEntries. It is
  // written before its children, and for folders without any table too, so the whole tree is
  // recorded.
  if (zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) != ZIP_OK ||
      zipCloseFileInZip(zip) != ZIP_OK) {
    return false;
  }
  files::FolderListing listing(path + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    zip_fileinfo childInfo = InfoOf(e.lastWrite, e.attributes);
    bool ok = true;
    if (e.IsFolder()) {
      // A champion's folder this program has moved aside, or a copy under
      // way, is not the game's.
      if (e.IsLink() || text::EndsWith(e.name, game_paths::kHeroStagingSuffix) ||
          text::EndsWith(e.name, folder_move::kCopyingSuffix)) {
        continue;
      }
      ok = AddFolder(zip, path + "\\" + e.name, entry + e.name + "/", childInfo);
    } else if (EndsWithIgnoringCase(e.name, kTableSuffix)) {
      // Only tables are stored; any other file is passed over, so HoldsOnlyStock later counts it
      // as not stock.
      ok = AddFile(zip, path + "\\" + e.name, entry + e.name, childInfo);
    }
    if (!ok) return false;
  }
  return true;
}

// Gives an empty string when the archive cannot be opened or has no comment. The buffer is one
// byte longer than the comment to leave room for the terminating zero.
std::string CommentOf(const std::string& archivePath) {
  zip_archive::Reader archive = zip_archive::OpenForReading(archivePath);
  if (!archive) return {};
  unz_global_info64 global;
  std::string comment;
  if (unzGetGlobalInfo64(archive.get(), &global) == UNZ_OK && global.size_comment > 0) {
    std::vector<char> buffer(global.size_comment + 1, '\0');
    int got = unzGetGlobalComment(archive.get(), buffer.data(), static_cast<uLong>(buffer.size()));
    if (got > 0) comment.assign(buffer.data(), static_cast<size_t>(got));
  }
  return comment;
}

// Brings zip names and Windows paths to one form: "Characters/Ahri/" becomes "characters\ahri\".
// It steps by whole characters, because the second byte of a multibyte character can have the
// value of a backslash or a letter and must not be changed.
std::string Folded(std::string_view path) {
  std::string out(path);
  for (size_t at = 0; at < out.size(); at += text::CharLength(out, at)) {
    out[at] = out[at] == '/' ? '\\' : text::FoldAscii(out[at]);
  }
  return out;
}

struct StockFile {
  uint64_t size;
  uint32_t crc;
};

// The snapshot's files below Characters\<hero>, by their folded path below it.
std::map<std::string, StockFile> StockFilesOf(const std::string& snapshot, std::string_view hero) {
  std::map<std::string, StockFile> stock;
  zip_archive::Reader archive = zip_archive::OpenForReading(snapshot);
  if (!archive) return stock;
  // The closing backslash keeps a champion whose name merely begins with this one out of the
  // match. With "characters\ahri\" (16 characters) cut off, the key of a table is for example
  // "skins\a_eventlookuptable.csv".
  const std::string prefix = Folded("Characters\\" + std::string(hero) + "\\");
  for (int step = unzGoToFirstFile(archive.get()); step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
    unz_file_info64 info;
    char name[1024] = {};
    if (unzGetCurrentFileInfo64(archive.get(), &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string path = Folded(name);
    if (path.size() > prefix.size() && text::StartsWith(path, prefix) && !text::EndsWith(path, "\\")) {
      stock[path.substr(prefix.size())] = StockFile{info.uncompressed_size, static_cast<uint32_t>(info.crc)};
    }
  }
  return stock;
}

// Reads in pieces of 64 KB and carries the checksum along. It is the same CRC-32 that a zip stores
// per entry, so a file can be compared without unpacking the snapshot.
std::optional<uint32_t> Crc32Of(const std::string& path) {
  win::UniqueFile file(files::Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  if (!file) return std::nullopt;
  std::vector<char> buffer(64 * 1024);
  uLong crc = crc32(0L, Z_NULL, 0);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return std::nullopt;
    if (got == 0) return static_cast<uint32_t>(crc);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), got);
  }
}

// True when every file found is in `stock` with equal size and checksum. Stock files absent from
// the folder do not matter, so an empty folder passes; linked folders are not entered. `relative`
// grows with the depth to form the key.
bool AllStock(const std::string& folder, const std::string& relative, const std::map<std::string, StockFile>& stock) {
  files::FolderListing listing(folder + "\\*");
  for (files::FolderEntry e; listing.Next(e);) {
    std::string path = folder + "\\" + e.name;
    std::string child = relative.empty() ? e.name : relative + "\\" + e.name;
    if (e.IsFolder()) {
      if (!e.IsLink() && !AllStock(path, child, stock)) return false;
      continue;
    }
    auto found = stock.find(Folded(child));
    // The size is compared first, which spares reading a file that differs in length.
    if (found == stock.end() || files::Size(path) != found->second.size) return false;
    // A file that cannot be read counts as the player's own, so in doubt the folder is not taken
    // for stock.
    std::optional<uint32_t> crc = Crc32Of(path);
    if (!crc || *crc != found->second.crc) return false;
  }
  return true;
}

}  // namespace

// Without a snapshot of this very game nothing can be proved to be stock, and the answer is false.
// The hero's name may be in any case.
bool HoldsOnlyStock(std::string_view gameFolder, std::string_view hero, std::string_view folder) {
  if (!HasSnapshotOf(gameFolder)) return false;
  return AllStock(std::string(folder), "", StockFilesOf(SnapshotPath(), hero));
}

std::string SnapshotPath() { return paths::ProgramFolder() + "\\Config\\Characters.zip"; }

// The comparison is exact, so the same folder spelled in another case counts as another game. An
// empty folder is refused first, since it would equal the empty comment of an unreadable archive.
bool HasSnapshotOf(std::string_view gameFolder) {
  return !gameFolder.empty() && folder_ops::IsFile(SnapshotPath()) && CommentOf(SnapshotPath()) == gameFolder;
}

// A snapshot of another game folder does not count and is replaced. True means that a snapshot of
// this game is in place afterwards.
bool TakeIfMissing(std::string_view gameFolder) {
  if (gameFolder.empty()) return false;
  if (HasSnapshotOf(gameFolder)) return true;
  std::string characters = std::string(gameFolder) + "\\Game\\DATA\\Characters";
  WIN32_FILE_ATTRIBUTE_DATA root;
  if (!files::AttributesEx(characters, root) ||
      !(root.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  folder_ops::CreateFolderTree(paths::ProgramFolder() + "\\Config");
  std::string target = SnapshotPath();
  std::string temporary = target + std::string(atomic_file::kWritingSuffix);
  zipFile zip = zip_archive::Create(temporary);
  if (!zip) return false;
  bool ok = AddFolder(zip, characters, "Characters/", InfoOf(root.ftLastWriteTime, root.dwFileAttributes));
  std::string comment(gameFolder);
  // Closed before `ok` is looked at, so the file handle is released and the temporary file can be
  // deleted.
  ok = zipClose(zip, comment.c_str()) == ZIP_OK && ok;
  if (!ok) {
    files::Delete(temporary);
    return false;
  }
  return atomic_file::Commit(temporary, target);
}

namespace {
// The marker is empty; only its presence counts.
std::string PendingMarker() { return SnapshotPath() + ".restore"; }
}  // namespace

// True only when this call set the marker. A caller that gets false because it was already there
// knows that the request is not its own to withdraw with ClearRestorePending.
bool MarkRestorePending() {
  if (files::Attributes(PendingMarker()) != INVALID_FILE_ATTRIBUTES) return false;
  return atomic_file::Write(PendingMarker(), "");
}

void ClearRestorePending() { files::Delete(PendingMarker()); }

void RestoreIfPending(std::string_view gameFolder) {
  if (files::Attributes(PendingMarker()) != INVALID_FILE_ATTRIBUTES) Restore(gameFolder);
}

namespace {

// A path of the record below Game\DATA ("Characters\Ahri\...csv") as the
// snapshot names it ("Characters/Ahri/...csv"), folded for comparing.
std::string SnapshotKey(std::string_view recordPath) { return Folded(recordPath); }

bool IsTable(std::string_view recordPath) {
  return Folded(recordPath).rfind("characters\\", 0) == 0 && EndsWithIgnoringCase(recordPath, kTableSuffix);
}

// The entries of the snapshot with their bytes, in its order.
struct Entry {
  std::string name;
  zip_fileinfo info;
  // An empty file holds an empty string here, which keeps it apart from a folder.
  std::optional<std::string> bytes;  // none for a folder
};

std::optional<std::vector<Entry>> ReadEntries(const std::string& snapshot) {
  zip_archive::Reader archive = zip_archive::OpenForReading(snapshot);
  if (!archive) return std::nullopt;
  std::vector<Entry> entries;
  for (int step = unzGoToFirstFile(archive.get()); step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
    unz_file_info64 info;
    char name[1024] = {};
    if (unzGetCurrentFileInfo64(archive.get(), &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
      return std::nullopt;
    }
    Entry entry;
    entry.name = name;
    entry.info = {};
    entry.info.dosDate = info.dosDate;
    entry.info.external_fa = info.external_fa;
    if (!text::EndsWith(entry.name, "/")) {
      // The tables are small; a snapshot is a few megabytes at most.
      if (info.uncompressed_size > (64u << 20) || unzOpenCurrentFile(archive.get()) != UNZ_OK) return std::nullopt;
      std::string bytes(static_cast<size_t>(info.uncompressed_size), '\0');
      int got = bytes.empty() ? 0 : unzReadCurrentFile(archive.get(), bytes.data(), static_cast<unsigned>(bytes.size()));
      // Closing an entry that was read to its end also checks its CRC, so damaged contents end
      // here rather than in the rewritten snapshot.
      if (unzCloseCurrentFile(archive.get()) != UNZ_OK || got != static_cast<int>(bytes.size())) return std::nullopt;
      entry.bytes = std::move(bytes);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

// Brings the snapshot up to date with the listed changes. Until the final Commit the old snapshot
// stays untouched, so each false return after the reading began leaves it as it was.
bool Refresh(std::string_view gameFolder, const game_files::Difference& changes) {
  if (!HasSnapshotOf(gameFolder)) return TakeIfMissing(gameFolder);
  std::map<std::string, std::string> taken;  // folded snapshot key -> the path as the game spells it
  std::set<std::string> gone;
  // Changed and added tables are treated alike: whether one replaces an entry or is appended
  // depends on what the snapshot holds. A table AddFile once had to leave out is thus appended
  // when it is later reported as changed.
  for (const auto* list : {&changes.changed, &changes.added}) {
    for (const std::string& path : *list) {
      if (IsTable(path)) taken[SnapshotKey(path)] = path;
    }
  }
  for (const std::string& path : changes.removed) {
    if (IsTable(path)) gone.insert(SnapshotKey(path));
  }
  if (taken.empty() && gone.empty()) return true;
  // A champion's folder aside: its tables would read as gone.
  files::FolderListing staged(std::string(gameFolder) + "\\Game\\DATA\\Characters\\*" +
                              std::string(game_paths::kHeroStagingSuffix));
  if (files::FolderEntry e; staged.Next(e)) return false;
  std::optional<std::vector<Entry>> entries = ReadEntries(SnapshotPath());
  if (!entries) return false;
  const std::string data = std::string(gameFolder) + "\\Game\\DATA\\";
  std::set<std::string> folders;
  std::vector<Entry> kept;
  for (Entry& entry : *entries) {
    const std::string key = Folded(entry.name);
    if (!entry.bytes) {
      folders.insert(key);
    } else if (gone.count(key)) {
      continue;
    } else if (auto found = taken.find(key); found != taken.end()) {
      std::optional<std::string> now = ReadWhole(data + found->second);
      // Stricter than AddFile: one unreadable table gives up the whole refresh, as the old
      // snapshot is still there to fall back on.
      if (!now) return false;
      entry.bytes = std::move(*now);
      // What remains in `taken` after this loop are the tables the snapshot lacks.
      taken.erase(found);
    }
    kept.push_back(std::move(entry));
  }
  // Tables the snapshot did not hold yet (a champion or skin the update
  // brought), each with its folders.
  for (const auto& [key, path] : taken) {
    std::optional<std::string> now = ReadWhole(data + path);
    if (!now) return false;
    std::string name = path;
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
    // For "Characters/Ahri/a.csv" this yields "Characters/" and then "Characters/Ahri/", parents
    // first; the set lets through only those that have no entry yet.
    for (size_t cut = name.find('/'); cut != std::string::npos; cut = name.find('/', cut + 1)) {
      const std::string folder = name.substr(0, cut + 1);
      if (folders.insert(Folded(folder)).second) kept.push_back(Entry{folder, InfoOf(FILETIME{}, FILE_ATTRIBUTE_DIRECTORY), {}});
    }
    kept.push_back(Entry{name, InfoOf(FILETIME{}, 0), std::move(*now)});
  }
  const std::string temporary = SnapshotPath() + std::string(atomic_file::kWritingSuffix);
  zipFile zip = zip_archive::Create(temporary);
  if (!zip) return false;
  bool ok = true;
  for (const Entry& entry : kept) {
    const bool folder = !entry.bytes;
    // After the first failure `ok` skips every further zip call up to zipClose.
    ok = ok && zipOpenNewFileInZip64(zip, entry.name.c_str(), &entry.info, nullptr, 0, nullptr, 0, nullptr,
                                     folder ? 0 : Z_DEFLATED, folder ? 0 : Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
    if (ok && !folder && !entry.bytes->empty()) {
      ok = zipWriteInFileInZip(zip, entry.bytes->data(), static_cast<unsigned>(entry.bytes->size())) == ZIP_OK;
    }
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  const std::string comment(gameFolder);
  ok = zipClose(zip, comment.c_str()) == ZIP_OK && ok;
  if (!ok) {
    files::Delete(temporary);
    return false;
  }
  return atomic_file::Commit(temporary, SnapshotPath());
}

// The marker goes only after a complete extraction, so a restore that failed is tried again by the
// next RestoreIfPending. The scratch folder is reset either way.
void Restore(std::string_view gameFolder) {
  // The program's own change of the game's files, not the game's.
  game_files_watch::Changed(gameFolder, "Characters");
  if (HasSnapshotOf(gameFolder) &&
      archive_extraction::Extract(SnapshotPath(), std::string(gameFolder) + "\\Game\\DATA\\",
                                  archive_extraction::Writing::WholeFiles) == archive_extraction::Outcome::kOk) {
    files::Delete(PendingMarker());
  }
  scratch_folder::Reset();
}

}  // namespace character_snapshot
