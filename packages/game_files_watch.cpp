#include "packages/game_files_watch.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_system.h"
#include "base/folder_move.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/win_handles.h"

namespace game_files_watch {
namespace {

uint64_t Join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

bool ProgramsOwn(std::wstring_view name) {
  const std::wstring staging = files::Widen(game_paths::kHeroStagingSuffix);
  const std::wstring copying = files::Widen(folder_move::kCopyingSuffix);
  auto endsWith = [&](const std::wstring& tail) {
    return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
  };
  return endsWith(staging) || endsWith(copying);
}

// One folder and everything below it. FindExInfoBasic skips the short
// names and a large fetch asks the file system for many entries at once:
// the walk costs little more than the listing itself.
void WalkFolder(const std::wstring& folder, const std::string& relative, game_files::Builder& builder) {
  WIN32_FIND_DATAW data;
  win::UniqueFind find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                        nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!find) return;
  do {
    std::wstring_view name(data.cFileName);
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    const std::string narrow = files::Narrow(name);
    const std::string child = relative.empty() ? narrow : relative + "\\" + narrow;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!ProgramsOwn(name)) WalkFolder(folder + L"\\" + std::wstring(name), child, builder);
      continue;
    }
    builder.Add(child, {Join(data.nFileSizeHigh, data.nFileSizeLow),
                        Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)});
  } while (FindNextFileW(find.get(), &data));
}

// The whole of a small file; nothing when it is missing, larger than
// `limit` or cannot be read to its end.
std::optional<std::string> ReadWhole(const std::string& path, int64_t limit) {
  win::UniqueFile file(files::Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0));
  LARGE_INTEGER size = {};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > limit) return std::nullopt;
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!text.empty() && (!ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr) ||
                        got != text.size())) {
    return std::nullopt;
  }
  return text;
}

std::optional<game_files::Record> Load(const std::string& game) {
  std::optional<std::string> text = ReadWhole(RecordFile(game), int64_t{256} << 20);
  if (!text) return std::nullopt;
  std::optional<game_files::Record> record = game_files::Parse(*text);
  // A record of another folder under this key is no record of this one.
  if (record && !record->IsFor(game)) return std::nullopt;
  return record;
}

std::string RecordFolder() { return settings::ConfigFolder() + "\\游戏文件记录"; }

bool Save(const std::string& game, const game_files::Record& record) {
  return folder_ops::CreateFolderTree(RecordFolder()) &&
         atomic_file::Write(RecordFile(game), game_files::Serialize(record));
}

using ChangeList = std::vector<std::pair<std::string, std::string>>;  // game folder, path below Game\DATA

std::mutex g_lock;
ChangeList g_changed;

// The program's changes not yet folded in are also kept on the disk: a run
// killed between a change and its folding in must not leave the next start
// taking the change for a game update. One line per change: the game
// folder, a tab, the path below Game\DATA.
std::string PendingFile() { return RecordFolder() + "\\改动中.txt"; }

std::string PendingText(const ChangeList& changes) {
  std::string text;
  for (const auto& [game, relative] : changes) text += game + "\t" + relative + "\r\n";
  return text;
}

ChangeList ReadPending() {
  ChangeList changes;
  const std::string text = ReadWhole(PendingFile(), int64_t{64} << 20).value_or(std::string());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    changes.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return changes;
}

// Called with g_lock held: the list on the disk is what is in memory plus
// what an earlier, killed run left there.
void WritePending() {
  if (folder_ops::CreateFolderTree(RecordFolder())) atomic_file::Write(PendingFile(), PendingText(g_changed));
}

// Called with g_lock held. With nothing in memory, what the disk lists was
// left by a run killed before it could fold it in: it joins this run's.
void AdoptLeftOver() {
  if (g_changed.empty()) g_changed = ReadPending();
}

}  // namespace

game_files::Record Walk(const std::string& game, std::string_view below) {
  game_files::Builder builder(game);
  std::string root = game_paths::DataFolder(game);
  if (!below.empty()) root += "\\" + std::string(below);
  WalkFolder(files::WidePath(root), std::string(below), builder);
  return builder.Finish();
}

std::string RecordFile(std::string_view game) {
  // The folder's name folded as Windows compares names, hashed (FNV-1a):
  // one file per game folder, whatever its length or characters.
  uint32_t hash = 2166136261u;
  for (size_t at = 0; at < game.size(); at += text::CharLength(game, at)) {
    for (size_t i = 0; i < text::CharLength(game, at); ++i) {
      char c = game[at + i];
      if (text::CharLength(game, at) == 1) c = text::FoldAscii(c);
      hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
  }
  char name[32];
  std::snprintf(name, sizeof name, "%08x.txt", hash);
  return RecordFolder() + "\\" + name;
}

void Changed(std::string_view game, std::string_view relative) {
  Changed(game, std::vector<std::string>{std::string(relative)});
}

void Changed(std::string_view game, const std::vector<std::string>& relatives) {
  if (relatives.empty()) return;
  std::lock_guard<std::mutex> hold(g_lock);
  AdoptLeftOver();
  for (const std::string& relative : relatives) g_changed.emplace_back(std::string(game), relative);
  WritePending();
}

void FoldInOwnChanges() {
  ChangeList changed;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    AdoptLeftOver();
    changed.swap(g_changed);
  }
  if (changed.empty()) return;
  // Per game folder, its record loaded and saved once.
  while (!changed.empty()) {
    const std::string game = changed.front().first;
    std::optional<game_files::Record> record = Load(game);
    for (auto it = changed.begin(); it != changed.end();) {
      if (it->first != game) {
        ++it;
        continue;
      }
      if (record) {
        const std::string& relative = it->second;
        const std::string path = game_paths::DataFolder(game) + "\\" + relative;
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (files::AttributesEx(path, data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
          game_files::SetFile(*record, relative,
                              game_files::FileState{Join(data.nFileSizeHigh, data.nFileSizeLow),
                                                    Join(data.ftLastWriteTime.dwHighDateTime,
                                                         data.ftLastWriteTime.dwLowDateTime)});
        } else {
          // A folder now, or nothing: everything below it as it lies; a file
          // that went leaves the record.
          game_files::SetFile(*record, relative, std::nullopt);
          game_files::ReplaceBelow(*record, relative, Walk(game, relative));
        }
      }
      it = changed.erase(it);
    }
    if (record) Save(game, *record);
  }
  // Only once every record has taken its changes does the list go; a
  // change noted meanwhile (another thread) writes it again.
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_changed.empty()) {
    files::Delete(PendingFile());
  } else {
    WritePending();
  }
}

std::optional<game_files::Difference> Refresh(const std::string& game) {
  std::optional<game_files::Record> before = Load(game);
  game_files::Record now = Walk(game);
  if (!Save(game, now) || !before) return std::nullopt;
  return game_files::Diff(*before, now);
}

}  // namespace game_files_watch
