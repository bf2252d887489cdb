#include "packages/package_contents.h"

#include <algorithm>
#include <initializer_list>

#include "base/text.h"
#include "packages/archive_entry_name.h"

namespace package_contents {
namespace {

// The components of a relative path joined by "\" (archive_entry::Target):
// split at separators that are whole characters, never at a GBK trail byte.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = 0; at < path.size();) {
    size_t n = text::CharLength(path, at);
    if (n == 1 && path[at] == '\\') {
      parts.push_back(path.substr(start, at - start));
      start = at + 1;
    }
    at += n;
  }
  parts.push_back(path.substr(start));
  return parts;
}

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (text::FoldAscii(a[i]) != text::FoldAscii(b[i])) return false;
  }
  return true;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Whether `a` comes before `b` in a folder listing of NTFS, which orders
// names by their upper-cased form. Exact for ASCII names (every champion
// folder); other names only by their bytes.
bool ListedBefore(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// What one entry tells about the character folders: whether the entry lies
// in (or is) the folder `root` ("Game\DATA\Characters" as components), and
// the champion folder it shows below it, if any.
struct BelowRoot {
  bool inRoot = false;
  std::string_view folder;
};

BelowRoot Look(const std::vector<std::string_view>& parts, bool isFolder,
               std::initializer_list<std::string_view> root) {
  BelowRoot seen;
  if (parts.size() < root.size()) return seen;
  size_t i = 0;
  for (std::string_view r : root) {
    if (!SameAscii(parts[i++], r)) return seen;
  }
  // The root itself as a folder entry, or anything below it.
  seen.inRoot = parts.size() > root.size() || isFolder;
  if (parts.size() > root.size() + 1 || (parts.size() == root.size() + 1 && isFolder)) {
    seen.folder = parts[root.size()];
  }
  return seen;
}

// The key of a path that archive_entry::TargetOf has made.
std::string KeyOf(std::string key) {
  for (size_t at = 0; at < key.size();) {
    size_t n = text::CharLength(key, at);
    if (n == 1) key[at] = text::FoldAscii(key[at]);
    at += n;
  }
  constexpr std::string_view kGame = "game\\";
  if (key.size() > kGame.size() && std::string_view(key).substr(0, kGame.size()) == kGame) key.erase(0, kGame.size());
  return key;
}

}  // namespace

std::optional<std::string> GamePathKey(std::string_view entryName) {
  std::optional<archive_entry::Target> target = archive_entry::TargetOf(entryName);
  if (!target) return std::nullopt;
  return KeyOf(std::move(target->relativePath));
}

bool IsGameData(std::string_view key) { return key.size() > 5 && key.substr(0, 5) == "data\\"; }

std::string HeroFolder(const std::vector<std::string>& entryNames) {
  bool gameRoot = false;
  std::string_view underGame, underData;  // the first folder listed below each root
  auto consider = [](std::string_view& best, std::string_view folder) {
    if (folder.empty() || folder[0] == '.') return;
    if (best.empty() || ListedBefore(folder, best)) best = folder;
  };
  // The folders are chosen from views into the paths, which live here.
  std::vector<std::string> paths;
  paths.reserve(entryNames.size());
  std::vector<bool> folders;
  for (const std::string& name : entryNames) {
    std::optional<archive_entry::Target> target = archive_entry::TargetOf(name);
    if (!target) continue;
    paths.push_back(std::move(target->relativePath));
    folders.push_back(target->folder);
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    std::vector<std::string_view> parts = Components(paths[i]);
    BelowRoot game = Look(parts, folders[i], {"Game", "DATA", "Characters"});
    gameRoot = gameRoot || game.inRoot;
    consider(underGame, game.folder);
    consider(underData, Look(parts, folders[i], {"DATA", "Characters"}).folder);
  }
  // A package with Game\DATA\Characters takes its champion from there only,
  // as the single import does, even when that folder holds none.
  return std::string(gameRoot ? underGame : underData);
}

void Builder::Add(std::string_view name, uint64_t size, uint32_t crc, bool convertible) {
  std::optional<archive_entry::Target> target;
  if (convertible) target = archive_entry::TargetOf(name);
  if (!target) {
    if (contents_.unsafeEntries++ == 0) contents_.firstUnsafeEntry = std::string(name);
    return;
  }
  names_.emplace_back(name);
  if (target->folder) return;
  contents_.files.push_back(FileEntry{KeyOf(std::move(target->relativePath)), size, crc});
}

Contents Builder::Finish(bool readable) {
  Contents done = std::move(contents_);
  done.readable = readable;
  // A directory that breaks off says nothing reliable about the package.
  if (readable) {
    done.heroFolder = HeroFolder(names_);
  } else {
    done.files.clear();
  }
  contents_ = Contents();
  names_.clear();
  return done;
}

}  // namespace package_contents
