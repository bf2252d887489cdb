#include "packages/package_contents.h"

#include <algorithm>

#include "base/text.h"
#include "packages/archive_entry_name.h"

namespace package_contents {
namespace {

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

// For a relative path as archive_entry::TargetOf makes it (components joined
// by ""): whether it lies in the folder `root` (ASCII, compared without
// regard to case) or is that folder, and the component right below the root
// when that is a folder (more components follow, or the entry is a folder
// entry). `root` is ASCII, so a match of its bytes ends on a character
// boundary.
std::string_view Below(std::string_view path, bool folder, std::string_view root, bool* inRoot) {
  if (path.size() < root.size() || !SameAscii(path.substr(0, root.size()), root)) return {};
  if (path.size() == root.size()) {
    *inRoot = *inRoot || folder;
    return {};
  }
  if (path[root.size()] != '\\') return {};
  *inRoot = true;
  std::string_view rest = path.substr(root.size() + 1);
  for (size_t at = 0; at < rest.size(); at += text::CharLength(rest, at)) {
    if (rest[at] == '\\') return rest.substr(0, at);
  }
  return folder ? rest : std::string_view();
}

// The common name, found in one pass: printable ASCII, "/" or "\\" between
// components, none of them empty (but for a final separator: a folder
// entry), "." or ".." or other dots and spaces only, no colon. For such a
// name archive_entry::TargetOf gives the same path and folder flag as this
// (it drops nothing and refuses nothing); every other name goes through it.
bool PlainTarget(std::string_view name, std::string* path, bool* folder) {
  if (name.empty()) return false;
  path->resize(name.size());
  size_t start = 0;  // of the current component
  bool onlyDots = true;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '/' || c == '\\') {
      if (i == start || onlyDots) return false;
      (*path)[i] = '\\';
      start = i + 1;
      onlyDots = true;
      continue;
    }
    if (c < 0x20 || c > 0x7E || c == ':') return false;
    if (c != '.' && c != ' ') onlyDots = false;
    (*path)[i] = c;
  }
  *folder = start == name.size();
  if (*folder) {
    path->pop_back();
  } else if (onlyDots) {
    return false;
  }
  return !path->empty();
}

// Appends the key of a path that archive_entry::TargetOf has made to `to`.
void AppendKey(std::string_view path, std::string& to) {
  constexpr std::string_view kGame = "game\\";
  size_t from = to.size();
  to.append(path);
  for (size_t at = from; at < to.size();) {
    size_t n = text::CharLength(to, at);
    if (n == 1) to[at] = text::FoldAscii(to[at]);
    at += n;
  }
  if (to.size() - from > kGame.size() && std::string_view(to).substr(from, kGame.size()) == kGame) {
    to.erase(from, kGame.size());
  }
}

}  // namespace

std::optional<std::string> GamePathKey(std::string_view entryName) {
  std::optional<archive_entry::Target> target = archive_entry::TargetOf(entryName);
  if (!target) return std::nullopt;
  std::string key;
  AppendKey(target->relativePath, key);
  return key;
}

bool IsGameData(std::string_view key) { return key.size() > 5 && key.substr(0, 5) == "data\\"; }

void HeroChooser::Add(std::string_view relativePath, bool folder) {
  auto consider = [](std::string& best, std::string_view candidate) {
    if (candidate.empty() || candidate[0] == '.') return;
    if (best.empty() || ListedBefore(candidate, best)) best.assign(candidate);
  };
  consider(underGame_, Below(relativePath, folder, "Game\\DATA\\Characters", &gameRoot_));
  bool dataRoot = false;
  consider(underData_, Below(relativePath, folder, "DATA\\Characters", &dataRoot));
}

std::string HeroChooser::Result() const {
  // A package with Game\DATA\Characters takes its champion from there only,
  // as the single import does, even when that folder holds none.
  return gameRoot_ ? underGame_ : underData_;
}

std::string HeroFolder(const std::vector<std::string>& entryNames) {
  HeroChooser chooser;
  for (const std::string& name : entryNames) {
    if (std::optional<archive_entry::Target> target = archive_entry::TargetOf(name)) {
      chooser.Add(target->relativePath, target->folder);
    }
  }
  return chooser.Result();
}

void Builder::Add(std::string_view name, uint64_t size, uint32_t crc, bool convertible) {
  bool folder = false;
  if (!convertible || !PlainTarget(name, &path_, &folder)) {
    std::optional<archive_entry::Target> target;
    if (convertible) target = archive_entry::TargetOf(name);
    if (!target) {
      if (contents_.unsafeEntries++ == 0) contents_.firstUnsafeEntry = std::string(name);
      return;
    }
    path_ = std::move(target->relativePath);
    folder = target->folder;
  }
  hero_.Add(path_, folder);
  if (folder) return;
  FileEntry file;
  file.keyOffset = static_cast<uint32_t>(contents_.keys.size());
  AppendKey(path_, contents_.keys);
  file.keyLength = static_cast<uint32_t>(contents_.keys.size() - file.keyOffset);
  file.size = size;
  file.crc = crc;
  contents_.files.push_back(file);
}

void Builder::Reserve(size_t entries) {
  contents_.files.reserve(entries);
  contents_.keys.reserve(entries * 64);
}

Contents Builder::Finish(bool readable) {
  Contents done = std::move(contents_);
  done.readable = readable;
  // A directory that breaks off says nothing reliable about the package.
  if (readable) {
    done.heroFolder = hero_.Result();
  } else {
    done.files.clear();
    done.keys.clear();
  }
  contents_ = Contents();
  hero_ = HeroChooser();
  return done;
}

}  // namespace package_contents
