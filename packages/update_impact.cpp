#include "packages/update_impact.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "base/text.h"

namespace update_impact {
namespace {

constexpr std::string_view kDataPrefix = "data\\";
constexpr std::string_view kCharacters = "characters\\";

// `path` with its single-byte ASCII letters folded, appended to `to`.
void AppendFolded(std::string_view path, std::string& to) {
  size_t from = to.size();
  to.append(path);
  for (size_t at = from; at < to.size();) {
    size_t n = text::CharLength(to, at);
    if (n == 1) to[at] = text::FoldAscii(to[at]);
    at += n;
  }
}

// A hash of a key eight bytes at a time: a package's thousands of entries
// are each hashed once, and a byte at a time was most of the work.
uint64_t Hash(std::string_view key) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t h = key.size() * kMultiplier;
  size_t at = 0;
  for (; at + 8 <= key.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, key.data() + at, 8);
    h = (h ^ word) * kMultiplier;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, key.data() + at, key.size() - at);
  h = (h ^ tail) * kMultiplier;
  return h ^ (h >> 29);
}

// The keys of every path the update touched, hashed once: a package's
// thousands of entries are each one lookup. Open addressing over a flat
// array; the keys lie in one string.
class TouchedKeys {
 public:
  explicit TouchedKeys(const std::vector<std::string_view>& paths) {
    size_t slots = 16;
    while (slots < paths.size() * 2) slots *= 2;
    slots_.assign(slots, kEmpty);
    mask_ = slots - 1;
    size_t bytes = 0;
    for (std::string_view p : paths) bytes += kDataPrefix.size() + p.size();
    keys_.reserve(bytes);
    for (uint32_t i = 0; i < paths.size(); ++i) {
      Key key;
      key.offset = static_cast<uint32_t>(keys_.size());
      keys_ += kDataPrefix;
      AppendFolded(paths[i], keys_);
      key.length = static_cast<uint32_t>(keys_.size() - key.offset);
      key.hash = Hash(KeyText(key));
      if (key.length < lengths_.size()) lengths_[key.length] = true;
      uint32_t slot = static_cast<uint32_t>(key.hash & mask_);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & mask_;
      slots_[slot] = i;
      index_.push_back(key);
    }
  }

  // The index of `key`'s path in the list given; kEmpty when the update did
  // not touch it.
  uint32_t Find(std::string_view key) const {
    // After a small update most entries are of a length no touched path
    // has.
    if (key.size() < lengths_.size() && !lengths_[key.size()]) return kEmpty;
    uint64_t hash = Hash(key);
    for (uint32_t slot = static_cast<uint32_t>(hash & mask_); slots_[slot] != kEmpty; slot = (slot + 1) & mask_) {
      const Key& candidate = index_[slots_[slot]];
      if (candidate.hash == hash && KeyText(candidate) == key) return slots_[slot];
    }
    return kEmpty;
  }

  static constexpr uint32_t kEmpty = UINT32_MAX;

 private:
  struct Key {
    uint32_t offset = 0, length = 0;
    uint64_t hash = 0;
  };
  std::string_view KeyText(const Key& key) const { return std::string_view(keys_).substr(key.offset, key.length); }

  std::string keys_;
  std::vector<Key> index_;
  std::vector<uint32_t> slots_;
  uint32_t mask_ = 0;
  std::vector<bool> lengths_ = std::vector<bool>(1024, false);
};

// The champion folder a record path lies in ("Characters\<hero>\..."),
// folded; empty when it lies in none.
std::string HeroFolderOf(std::string_view recordPath) {
  std::string folded;
  AppendFolded(recordPath, folded);
  if (!text::StartsWith(folded, kCharacters)) return {};
  std::string_view rest = std::string_view(folded).substr(kCharacters.size());
  for (size_t at = 0; at < rest.size(); at += text::CharLength(rest, at)) {
    if (rest[at] == '\\') return std::string(rest.substr(0, at));
  }
  return {};  // a file right in Characters
}

}  // namespace

std::string KeyOf(std::string_view recordPath) {
  std::string key(kDataPrefix);
  AppendFolded(recordPath, key);
  return key;
}

std::vector<Affected> Find(const game_files::Difference& diff, const std::vector<Package>& packages) {
  // Every touched path once, in record order, so that a package's files
  // come out in that order too.
  std::vector<std::string_view> touched;
  touched.reserve(diff.changed.size() + diff.added.size() + diff.removed.size());
  for (const auto* list : {&diff.changed, &diff.added, &diff.removed}) touched.insert(touched.end(), list->begin(), list->end());
  std::sort(touched.begin(), touched.end(),
            [](std::string_view a, std::string_view b) { return game_files::ComparePaths(a, b) < 0; });
  const TouchedKeys keys(touched);

  // The champion folders that gained or lost files.
  std::unordered_set<std::string> heroFolders;
  for (const auto* list : {&diff.added, &diff.removed}) {
    for (const std::string& path : *list) {
      if (std::string hero = HeroFolderOf(path); !hero.empty()) heroFolders.insert(std::move(hero));
    }
  }

  std::vector<Affected> affected;
  std::vector<uint32_t> held;
  for (const Package& package : packages) {
    held.clear();
    if (package.contents) {
      const package_contents::Contents& contents = *package.contents;
      for (const package_contents::FileEntry& file : contents.files) {
        std::string_view key = contents.Key(file);
        if (!package_contents::IsGameData(key)) continue;
        if (uint32_t at = keys.Find(key); at != TouchedKeys::kEmpty) held.push_back(at);
      }
    }
    std::string heroFolder;
    AppendFolded(package.heroFolder.empty() && package.contents ? package.contents->heroFolder : package.heroFolder,
                 heroFolder);
    const bool heroChanged = !heroFolder.empty() && heroFolders.count(heroFolder) > 0;
    if (held.empty() && !heroChanged) continue;

    // A path a package holds twice is named once.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    Affected one{package.name, package.hero, {}, heroChanged};
    one.files.reserve(held.size());
    for (uint32_t at : held) one.files.emplace_back(touched[at]);
    affected.push_back(std::move(one));
  }
  return affected;
}

namespace {

// "游戏更新改动了以下 n 个…：" and the names, each with its hero.
std::string TouchedPart(const std::vector<Affected>& affected) {
  std::string text = "游戏更新改动了以下 " + std::to_string(affected.size()) +
                     " 个皮肤包覆盖的文件，它们可能显示异常或导致游戏出错：\r\n";
  for (size_t i = 0; i < affected.size() && i < kQuestionNames; ++i) {
    text += "\r\n" + affected[i].name;
    if (!affected[i].hero.empty()) text += "（" + affected[i].hero + "）";
  }
  if (affected.size() > kQuestionNames) text += "\r\n……等 " + std::to_string(affected.size()) + " 个";
  return text;
}

}  // namespace

std::string Question(const std::vector<Affected>& affected) {
  return TouchedPart(affected) + "\r\n\r\n是否暂停它们？（皮肤作者更新后可再恢复）";
}

std::string CombinedQuestion(const std::vector<std::string>& lost, const std::vector<Affected>& affected) {
  std::string text = "挂载列表被改动过（可能是游戏更新或修复），以下 " + std::to_string(lost.size()) +
                     " 个皮肤已不再挂载：\r\n";
  for (const std::string& name : lost) text += "\r\n" + name;
  text += "\r\n\r\n" + TouchedPart(affected);
  text += "\r\n\r\n是否重新挂载其余的皮肤，并暂停这 " + std::to_string(affected.size()) + " 个？（皮肤作者更新后可再恢复）";
  return text;
}

}  // namespace update_impact
