/*
 * Compares the mount list, the Skins folder and what is known of the mounted packages, and turns
 * the trouble it finds into findings and a text report. Check gathers them in four passes: the
 * list's lines, each mounted package by itself, pairs with differing files of one name, and pairs
 * of one hero. Each finding is stored with the position of its package's first line. The closing
 * sort by that position brings the findings of a listed package together, which ReportText needs
 * for its headings.
 */
#include "packages/mount_check.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "base/mount_list_text.h"
#include "base/text.h"
#include "packages/package_overlap.h"
#include "packages/package_refusal.h"
#include "packages/zip_directory.h"

namespace mount_check {
namespace {

// Names as the game's file system compares them.
std::string Folded(std::string_view name) {
  // Only one-byte characters are folded. Longer ones are stepped over whole, so their bytes stay
  // untouched and names that differ in case outside ASCII remain different.
  std::string out(name);
  for (size_t at = 0; at < out.size();) {
    size_t n = text::CharLength(out, at);
    if (n == 1) out[at] = text::FoldAscii(out[at]);
    at += n;
  }
  return out;
}

std::string HeroWords(std::string_view hero) { return hero.empty() ? std::string("未知英雄") : std::string(hero); }

std::string PathList(const package_overlap::Pair& pair) {
  std::string text = "同名文件：";
  for (const std::string& path : pair.paths) text += "\r\n  " + path;
  // The pair may carry fewer paths than it counts. The number added is the total, not the rest: 5
  // paths of 12 differing files give five lines and then "等共 12 个".
  if (pair.differingFiles > pair.paths.size()) {
    text += "\r\n  ……等共 " + std::to_string(pair.differingFiles) + " 个";
  }
  return text;
}

}  // namespace

std::vector<Finding> Check(const State& state) {
  // Each package's place: its first line in the mount list.
  const std::vector<std::string> lines = mount_list::MountLineNames(state.mountList);
  std::unordered_map<std::string, size_t> firstLine;
  std::vector<std::string> order;  // folded names in the order of their first lines
  std::unordered_map<std::string, std::vector<std::string>> spellings;  // every line's spelling
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string folded = Folded(lines[i]);
    // emplace leaves an existing entry alone, so the first line's index stands. Lines A.zip,
    // B.zip, a.zip give positions 0 and 1, two names in order, and both spellings under the first.
    if (firstLine.emplace(folded, i).second) order.push_back(folded);
    spellings[folded].push_back(lines[i]);
  }
  std::unordered_map<std::string, std::string> inSkins;  // folded -> as the folder lists it
  for (const std::string& name : state.skins) inSkins.emplace(Folded(name), name);

  std::vector<std::pair<size_t, Finding>> found;
  auto add = [&](std::string_view package, Finding finding) {
    auto at = firstLine.find(Folded(package));
    // A package without a line gets lines.size(), one past the last index, and so sorts behind
    // every listed one.
    found.emplace_back(at == firstLine.end() ? lines.size() : at->second, std::move(finding));
  };

  for (const std::string& folded : order) {
    const std::vector<std::string>& spelled = spellings[folded];
    std::string lineList;
    for (const std::string& s : spelled) lineList += (lineList.empty() ? "" : "\r\n  ") + std::string("Skins\\") + s;
    auto skin = inSkins.find(folded);
    // A missing archive is reported once however many lines name it, with all of them in the
    // details; the duplicate check applies only when the archive is there.
    if (skin == inSkins.end()) {
      add(spelled.front(), {spelled.front(), Kind::kMissingArchive,
                            "挂载列表中有一行指向的皮肤包不在 Game\\Skins 文件夹中，游戏找不到它",
                            "挂载列表中的行：" + lineList, Fix::kRemoveLine, {}});
    } else if (spelled.size() > 1) {
      bool sameSpelling = std::all_of(spelled.begin(), spelled.end(), [&](const std::string& s) { return s == spelled.front(); });
      add(spelled.front(),
          {skin->second, Kind::kDuplicateLine,
           "这个皮肤包在挂载列表中写了 " + std::to_string(spelled.size()) + " 次" + (sameSpelling ? "" : "（大小写不同）"),
           "挂载列表中的行：" + lineList, Fix::kMergeLines, {}});
    }
  }

  std::vector<package_overlap::Package> readable;
  for (const MountedPackage& m : state.mounted) {
    // The continue also keeps null contents from being dereferenced below. Such a package stays
    // out of the overlap search, but still takes part in the comparison by hero.
    if (!m.contents || !m.contents->readable) {
      add(m.name, {m.name, Kind::kUnreadable, "文件已损坏，请重新下载",
                   "无法读取压缩包的文件目录：压缩包不完整，或不是ZIP文件", Fix::kNone, {}});
      continue;
    }
    readable.push_back({m.name, m.contents});
    // This check and those below do not exclude one another: one package can collect several
    // findings.
    if (!m.damagedEntry.empty()) {
      add(m.name, {m.name, Kind::kDamaged, "文件已损坏，请重新下载", "校验失败的文件：" + m.damagedEntry, Fix::kNone, {}});
    }
    if (!m.contents->firstUnreadableData.empty()) {
      // In the words an import would refuse it with: downloading it again
      // would not help.
      archive_extraction::Failure failure;
      failure.entry = m.contents->firstUnreadableData;
      failure.method = m.contents->unreadableMethod;
      // Whatever StorageOf does not call encrypted is worded as an unsupported method.
      failure.outcome = zip_directory::StorageOf(failure.method, m.contents->unreadableFlags) ==
                                zip_directory::Storage::kEncrypted
                            ? archive_extraction::Outcome::kEncrypted
                            : archive_extraction::Outcome::kUnsupportedMethod;
      add(m.name, {m.name, Kind::kUnsupportedData, package_refusal::Words(failure),
                   "游戏无法读取的文件：" + failure.entry, Fix::kNone, {}});
    }
    if (m.updated) {
      std::string details;
      if (!m.updatedFiles.empty()) {
        details = "被游戏更新改动的文件：";
        for (const std::string& file : m.updatedFiles) details += "\r\n  DATA\\" + file;
      }
      if (m.heroFolderChanged) details += std::string(details.empty() ? "" : "\r\n") + "英雄文件夹中的文件有增减";
      add(m.name, {m.name, Kind::kGameUpdated, "游戏更新改动了它覆盖的文件，它可能显示异常或导致游戏出错", details,
                   Fix::kPause, {}});
    }
    if (m.contents->heroFolder.empty()) {
      add(m.name, {m.name, Kind::kNoCharacterFolder,
                   "皮肤包里的文件不在 DATA\\Characters 或 Game\\DATA\\Characters 下，游戏不会加载它",
                   "压缩包中的文件：" + std::to_string(m.contents->files.size()) + " 个", Fix::kNone, {}});
    }
  }

  std::unordered_map<std::string, std::string> heroOf;
  for (const MountedPackage& m : state.mounted) heroOf[m.name] = m.hero;
  std::map<std::pair<std::string, std::string>, bool> told;  // pairs told as sharing files
  // An overlap already worked out in the state is used as it is; otherwise the readable packages
  // are compared here.
  const std::vector<package_overlap::Pair> overlap = state.overlap ? *state.overlap : package_overlap::Find(readable);
  for (const package_overlap::Pair& pair : overlap) {
    // Indexing adds an empty hero for a name that is not mounted, which HeroWords then words as
    // unknown. The first reference stays valid even if the second lookup grows the map, since
    // unordered_map does not move its elements.
    const std::string& heroA = heroOf[pair.first];
    const std::string& heroB = heroOf[pair.second];
    std::string same = !heroA.empty() && heroA == heroB ? "，两者是同一英雄的皮肤" : "";
    std::string count = std::to_string(pair.differingFiles);
    add(pair.first, {pair.first, Kind::kSharedFiles,
                     "与 " + pair.second + "（" + HeroWords(heroB) + "）有 " + count + " 个同名文件内容不同" + same +
                         "，游戏只会显示其中一个",
                     PathList(pair), Fix::kPause, pair.second});
    add(pair.second, {pair.second, Kind::kSharedFiles,
                      "与 " + pair.first + "（" + HeroWords(heroA) + "）有 " + count + " 个同名文件内容不同" + same +
                          "，游戏只会显示其中一个",
                      PathList(pair), Fix::kPause, pair.first});
    told[{pair.first, pair.second}] = true;
  }
  for (size_t i = 0; i < state.mounted.size(); ++i) {
    for (size_t j = i + 1; j < state.mounted.size(); ++j) {
      const MountedPackage& a = state.mounted[i];
      const MountedPackage& b = state.mounted[j];
      // Two unknown heroes do not count as the same one. The pair is looked up both ways round
      // because the overlap may name its packages in the opposite order to state.mounted; a pair
      // already told as sharing files is not told again.
      if (a.hero.empty() || a.hero != b.hero || told.count({a.name, b.name}) || told.count({b.name, a.name})) continue;
      std::string words = " 是同一英雄（" + a.hero + "）的皮肤包，游戏只会显示其中一个";
      add(a.name, {a.name, Kind::kSameHero, "与 " + b.name + words, {}, Fix::kPause, b.name});
      add(b.name, {b.name, Kind::kSameHero, "与 " + a.name + words, {}, Fix::kPause, a.name});
    }
  }

  // Stable, so findings at one position keep the order of the passes: positions 1, 0, 1 become 0,
  // 1, 1 with the two 1s as they were added.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Finding> findings;
  findings.reserve(found.size());
  for (auto& [at, finding] : found) findings.push_back(std::move(finding));
  return findings;
}

std::string_view FixLabel(Fix fix) {
  switch (fix) {
    case Fix::kRemoveLine:
      return "删除这一行";
    case Fix::kMergeLines:
      return "合并";
    case Fix::kPause:
      return "暂停…";
    case Fix::kNone:
      break;
  }
  return {};
}

std::string ReportText(const std::vector<Finding>& findings) {
  if (findings.empty()) return std::string(kAllClear);
  std::string text = "检查挂载：发现 " + std::to_string(findings.size()) + " 个问题\r\n";
  std::string current;
  for (const Finding& f : findings) {
    // The address test gives the first finding its heading even if its package name is empty, as
    // current is at the start. Later headings appear only where the name changes.
    if (f.package != current || &f == &findings.front()) {
      text += "\r\n【" + f.package + "】\r\n";
      current = f.package;
    }
    text += "· " + f.words + "\r\n";
    if (!f.details.empty()) text += "  " + f.details + "\r\n";
    if (f.fix != Fix::kNone) text += "  建议：" + std::string(FixLabel(f.fix)) + "\r\n";
  }
  return text;
}

}  // namespace mount_check
