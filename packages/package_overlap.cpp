#include "packages/package_overlap.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace package_overlap {
namespace {

using package_contents::Contents;
using package_contents::FileEntry;

// One package's file at one path of the game's data.
struct Held {
  uint64_t hash;
  uint32_t package;
  uint32_t index;  // in the package's files
};

uint64_t Hash(std::string_view key) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// The pairs found so far: how many paths each holds with other contents,
// and the first few of them. Counted in a table of every pair while there
// are few enough packages for one (the worst case, many packages of one
// champion replacing the same thousands of files, makes tens of millions of
// counts); beyond that in a hash table.
class PairCounts {
 public:
  explicit PairCounts(size_t packages) : packages_(packages) {
    if (packages <= kDense) dense_.assign(packages * packages, 0);
  }

  void Count(uint32_t a, uint32_t b, std::string_view path) {
    uint64_t key = (uint64_t{a} << 32) | b;
    uint32_t& count = dense_.empty() ? sparse_[key] : dense_[size_t{a} * packages_ + b];
    if (count++ < kDetailPaths) paths_[key].push_back(path);
  }

  // Every pair with its count and paths, in the order of the packages.
  template <class F>
  void Each(F visit) {
    std::vector<uint64_t> keys;
    keys.reserve(paths_.size());
    for (const auto& [key, paths] : paths_) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    for (uint64_t key : keys) {
      uint32_t a = static_cast<uint32_t>(key >> 32), b = static_cast<uint32_t>(key & 0xFFFFFFFFu);
      uint32_t count = dense_.empty() ? sparse_[key] : dense_[size_t{a} * packages_ + b];
      visit(a, b, count, paths_[key]);
    }
  }

 private:
  static constexpr size_t kDense = 1024;
  size_t packages_;
  std::vector<uint32_t> dense_;
  std::unordered_map<uint64_t, uint32_t> sparse_;
  std::unordered_map<uint64_t, std::vector<std::string_view>> paths_;
};

}  // namespace

std::vector<Pair> Find(const std::vector<Package>& packages) {
  // Every file of the game's data, sorted by the hash of its path: the
  // holders of one path end up side by side, in package order. Sorting a
  // flat array costs a fraction of a hash table's node per file.
  std::vector<Held> held;
  size_t total = 0;
  for (const Package& p : packages) {
    if (p.contents) total += p.contents->files.size();
  }
  held.reserve(total);
  for (uint32_t p = 0; p < packages.size(); ++p) {
    if (!packages[p].contents) continue;
    const Contents& contents = *packages[p].contents;
    for (uint32_t i = 0; i < contents.files.size(); ++i) {
      std::string_view key = contents.Key(contents.files[i]);
      if (package_contents::IsGameData(key)) held.push_back({Hash(key), p, i});
    }
  }
  std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    if (a.package != b.package) return a.package < b.package;
    return a.index < b.index;
  });
  auto keyOf = [&](const Held& h) {
    const Contents& c = *packages[h.package].contents;
    return c.Key(c.files[h.index]);
  };
  auto fileOf = [&](const Held& h) -> const FileEntry& { return packages[h.package].contents->files[h.index]; };

  PairCounts pairs(packages.size());
  std::vector<const Held*> group;  // the holders of one path, one per package
  std::vector<bool> taken;
  for (size_t run = 0; run < held.size();) {
    size_t end = run + 1;
    while (end < held.size() && held[end].hash == held[run].hash) ++end;
    if (end - run > 1) {
      // One hash, most often one path; paths that share a hash are told
      // apart by their bytes.
      taken.assign(end - run, false);
      for (size_t first = run; first < end; ++first) {
        if (taken[first - run]) continue;
        std::string_view key = keyOf(held[first]);
        group.clear();
        for (size_t j = first; j < end; ++j) {
          if (taken[j - run] || keyOf(held[j]) != key) continue;
          taken[j - run] = true;
          // A path a package holds twice counts once, with its first entry.
          if (group.empty() || group.back()->package != held[j].package) group.push_back(&held[j]);
        }
        for (size_t a = 0; a < group.size(); ++a) {
          for (size_t b = a + 1; b < group.size(); ++b) {
            const FileEntry& x = fileOf(*group[a]);
            const FileEntry& y = fileOf(*group[b]);
            if (x.size == y.size && x.crc == y.crc) continue;
            pairs.Count(group[a]->package, group[b]->package, key);
          }
        }
      }
    }
    run = end;
  }

  std::vector<Pair> found;
  pairs.Each([&](uint32_t a, uint32_t b, uint32_t count, std::vector<std::string_view>& paths) {
    std::sort(paths.begin(), paths.end());
    Pair pair{packages[a].name, packages[b].name, count, {}};
    pair.paths.assign(paths.begin(), paths.end());
    found.push_back(std::move(pair));
  });
  return found;
}

std::vector<std::string> LeftOut(const std::vector<std::string>& order,
                                 const std::vector<std::pair<std::string, std::string>>& conflicts) {
  std::vector<std::string> kept, left;
  auto conflict = [&](const std::string& a, const std::string& b) {
    for (const auto& [x, y] : conflicts) {
      if ((x == a && y == b) || (x == b && y == a)) return true;
    }
    return false;
  };
  for (const std::string& package : order) {
    bool fights = false;
    for (const std::string& earlier : kept) fights = fights || conflict(package, earlier);
    (fights ? left : kept).push_back(package);
  }
  return left;
}

}  // namespace package_overlap
