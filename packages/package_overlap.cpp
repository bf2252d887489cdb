#include "packages/package_overlap.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace package_overlap {
namespace {

using package_contents::FileEntry;

constexpr uint32_t kNone = UINT32_MAX;

// One package's entry for one path, chained to the next package holding it.
struct Holder {
  uint32_t package;
  const FileEntry* entry;
  uint32_t next = kNone;
};

struct Group {
  uint32_t head, tail;
};

struct PairData {
  size_t differing = 0;
  std::vector<std::string> paths;
};

}  // namespace

std::vector<Pair> Find(const std::vector<Package>& packages) {
  size_t total = 0;
  for (const Package& p : packages) {
    if (p.contents) total += p.contents->files.size();
  }
  // Every path of the game's data, grouped: the holders of one path are
  // chained in package order. The views point into the contents, which the
  // callers' shared pointers keep alive for this call.
  std::unordered_map<std::string_view, uint32_t> groupOf;
  groupOf.reserve(total);
  std::vector<Group> groups;
  std::vector<Holder> holders;
  holders.reserve(total);
  for (uint32_t p = 0; p < packages.size(); ++p) {
    if (!packages[p].contents) continue;
    for (const FileEntry& entry : packages[p].contents->files) {
      if (!package_contents::IsGameData(entry.key)) continue;
      auto [it, added] = groupOf.try_emplace(entry.key, static_cast<uint32_t>(groups.size()));
      if (added) {
        holders.push_back(Holder{p, &entry});
        uint32_t at = static_cast<uint32_t>(holders.size() - 1);
        groups.push_back(Group{at, at});
        continue;
      }
      Group& group = groups[it->second];
      // Packages are added in order, so a path this package already holds
      // has it as the last holder.
      if (holders[group.tail].package == p) continue;
      holders.push_back(Holder{p, &entry});
      uint32_t at = static_cast<uint32_t>(holders.size() - 1);
      holders[group.tail].next = at;
      group.tail = at;
    }
  }

  std::unordered_map<uint64_t, PairData> pairs;
  for (const Group& group : groups) {
    if (group.head == group.tail) continue;
    for (uint32_t a = group.head; a != kNone; a = holders[a].next) {
      for (uint32_t b = holders[a].next; b != kNone; b = holders[b].next) {
        const FileEntry& x = *holders[a].entry;
        const FileEntry& y = *holders[b].entry;
        if (x.size == y.size && x.crc == y.crc) continue;
        PairData& data = pairs[(uint64_t{holders[a].package} << 32) | holders[b].package];
        if (data.differing++ < kDetailPaths) data.paths.push_back(x.key);
      }
    }
  }

  std::vector<uint64_t> order;
  order.reserve(pairs.size());
  for (const auto& [key, data] : pairs) order.push_back(key);
  std::sort(order.begin(), order.end());
  std::vector<Pair> found;
  found.reserve(order.size());
  for (uint64_t key : order) {
    PairData& data = pairs[key];
    found.push_back(Pair{packages[key >> 32].name, packages[key & 0xFFFFFFFFu].name, data.differing,
                         std::move(data.paths)});
  }
  return found;
}

}  // namespace package_overlap
