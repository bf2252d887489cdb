#include "packages/package_picture.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/text.h"
#include "packages/archive_entry_name.h"
#include "packages/package_contents.h"

namespace package_picture {
namespace {

// Words of a name that make a picture the package's own preview.
constexpr std::string_view kPreviewWords[] = {"preview", "预览", "cover", "封面", "效果"};

// Folders whose textures show no skin: effect sprites, ability icons.
constexpr std::string_view kPassedOverFolders[] = {"particles", "icons2d"};
// Parts of a texture's file name that mark a map of data, not of colour.
constexpr std::string_view kPassedOverWords[] = {"mask", "normal", "_nrm", "_spec", "_gloss"};
constexpr std::string_view kPassedOverEndings[] = {"_n.dds", "_nm.dds"};

// The components of a key, split at "\" between characters (a GBK
// character's second byte may be "\").
std::vector<std::string_view> Components(std::string_view key) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = 0; at < key.size(); at += text::CharLength(key, at)) {
    if (key[at] == '\\') {
      parts.push_back(key.substr(start, at - start));
      start = at + 1;
    }
  }
  parts.push_back(key.substr(start));
  return parts;
}

std::string FoldedAscii(std::string_view s) {
  std::string folded(s);
  for (size_t at = 0; at < folded.size(); at += text::CharLength(folded, at)) {
    if (text::CharLength(folded, at) == 1) folded[at] = text::FoldAscii(folded[at]);
  }
  return folded;
}

std::optional<Kind> KindOf(std::string_view key) {
  if (text::EndsWith(key, ".png")) return Kind::kPng;
  if (text::EndsWith(key, ".jpg") || text::EndsWith(key, ".jpeg")) return Kind::kJpeg;
  if (text::EndsWith(key, ".bmp")) return Kind::kBmp;
  if (text::EndsWith(key, ".dds")) return Kind::kDds;
  return std::nullopt;
}

// Whether `name` ends with `ending` starting on a character (an ASCII
// ending could otherwise begin at a GBK character's second byte).
bool EndsWithWhole(std::string_view name, std::string_view ending) {
  if (!text::EndsWith(name, ending)) return false;
  size_t at = 0;
  while (at < name.size() - ending.size()) at += text::CharLength(name, at);
  return at == name.size() - ending.size();
}

bool PassedOver(const std::vector<std::string_view>& parts) {
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    for (std::string_view folder : kPassedOverFolders) {
      if (parts[i] == folder) return true;
    }
  }
  std::string_view fileName = parts.back();
  for (std::string_view word : kPassedOverWords) {
    if (text::Contains(fileName, word)) return true;
  }
  for (std::string_view ending : kPassedOverEndings) {
    if (EndsWithWhole(fileName, ending)) return true;
  }
  return false;
}

Source TextureSource(std::string_view key, const std::vector<std::string_view>& parts, std::string_view hero) {
  if (text::Contains(key, "loadscreen")) return Source::kLoadScreen;
  // data \ characters \ <hero> \ ... \ file
  bool champion = parts.size() >= 4 && parts[0] == "data" && parts[1] == "characters" &&
                  (hero.empty() || parts[2] == hero);
  if (!champion) return Source::kOtherTexture;
  if (parts.size() >= 5 && parts[3] == "skins") return Source::kSkinTexture;
  return Source::kChampionTexture;
}

}  // namespace

std::vector<Candidate> Candidates(const std::vector<Entry>& entries, std::string_view heroFolder) {
  const std::string hero = FoldedAscii(heroFolder);
  struct Ranked {
    Candidate candidate;
    uint64_t size;
  };
  std::vector<Ranked> ranked;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    if (entry.size == 0) continue;
    std::optional<archive_entry::Target> target = archive_entry::TargetOf(entry.name);
    if (!target || target->folder) continue;
    std::optional<std::string> key = package_contents::GamePathKey(target->relativePath);
    if (!key) continue;
    // The ending alone decides the kind: "." is never a GBK second byte.
    std::optional<Kind> kind = KindOf(*key);
    if (!kind) continue;
    std::vector<std::string_view> parts = Components(*key);
    Candidate candidate{i, *kind, Source::kPicture};
    if (*kind != Kind::kDds) {
      bool named = std::any_of(std::begin(kPreviewWords), std::end(kPreviewWords),
                               [&](std::string_view word) { return text::Contains(*key, word); });
      candidate.source = named                               ? Source::kNamedPicture
                         : package_contents::IsGameData(*key) ? Source::kGamePicture
                                                              : Source::kPicture;
    } else {
      if (PassedOver(parts)) continue;
      candidate.source = TextureSource(*key, parts, hero);
    }
    ranked.push_back({candidate, entry.size});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.candidate.source != b.candidate.source) return a.candidate.source < b.candidate.source;
    return a.size > b.size;
  });
  std::vector<Candidate> candidates;
  candidates.reserve(ranked.size());
  for (const Ranked& r : ranked) candidates.push_back(r.candidate);
  return candidates;
}

}  // namespace package_picture
