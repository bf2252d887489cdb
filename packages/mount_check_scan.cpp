/*
 * Builds the snapshot the check works on, and can deepen it by reading the archives' data. Read
 * joins the mount list with the Skins folder, so a line whose archive is absent stays visible only
 * in the list text. CheckData then works on that same State, updating damagedEntry in place and
 * passing each result to the shared contents cache, from which a later Read picks it up.
 */
#include "packages/mount_check_scan.h"

#include <windows.h>

#include <algorithm>
#include <unordered_map>

#include "base/file_system.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/settings.h"
#include "base/text.h"
#include "packages/archive_extraction.h"
#include "packages/content_conflicts.h"
#include "packages/contents_cache.h"
#include "packages/game_changes.h"

namespace mount_check_scan {
namespace {

// Key for comparing names without regard to ASCII case. It steps by whole characters, since the
// second byte of a double-byte character can equal a letter and must stay as it is.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (size_t at = 0; at < out.size();) {
    size_t n = text::CharLength(out, at);
    if (n == 1) out[at] = text::FoldAscii(out[at]);
    at += n;
  }
  return out;
}

}  // namespace

mount_check::State Read(const std::string& game) {
  mount_check::State state;
  state.mountList = mount_list::Load(game);
  state.skins = game_paths::ListedPackages(game);
  const mount_list::MountedLines mounted(state.mountList);
  // Mounted packages in the order of their first lines.
  std::unordered_map<std::string, size_t> firstLine;
  std::vector<std::string> lines = mount_list::MountLineNames(state.mountList);
  // emplace ignores a key already there, so a repeated name keeps its earliest index: lines A, B,
  // a give a=0 and b=1.
  for (size_t i = 0; i < lines.size(); ++i) firstLine.emplace(Folded(lines[i]), i);
  std::vector<std::string> names;
  for (const std::string& name : state.skins) {
    if (mounted.Contains(name)) names.push_back(name);
  }
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return firstLine[Folded(a)] < firstLine[Folded(b)];
  });
  const ini::Snapshot heroes = settings::ReadSnapshot(settings::HeroNameFile());
  const std::vector<update_marks::Mark> updated = game_changes::CurrentMarks(game);
  for (const std::string& name : names) {
    mount_check::MountedPackage package;
    package.name = name;
    const std::string path = game_paths::SkinPath(game, name);
    package.contents = contents_cache::Shared().Get(path);
    package.hero = content_conflicts::HeroOf(heroes, game, name, package.contents.get());
    package.damagedEntry = contents_cache::Shared().DamagedEntry(path);
    for (const update_marks::Mark& mark : updated) {
      if (_stricmp(mark.package.c_str(), name.c_str()) != 0) continue;
      package.updated = true;
      package.updatedFiles = mark.files;
      package.heroFolderChanged = mark.heroFolderChanged;
    }
    state.mounted.push_back(std::move(package));
  }
  // Worked out already after the last refresh, unless something changed.
  state.overlap = content_conflicts::AmongMounted(game);
  return state;
}

bool CheckData(const std::string& game, mount_check::State& state,
               const std::function<bool(uint64_t done, uint64_t total)>& keepGoing) {
  // Summed before any reading so that the total stays fixed while progress is reported; the loop
  // below skips the same packages.
  uint64_t total = 0;
  for (const mount_check::MountedPackage& m : state.mounted) {
    if (m.contents && m.contents->readable) total += files::Size(game_paths::SkinPath(game, m.name));
  }
  uint64_t before = 0;  // bytes of the packages done
  for (mount_check::MountedPackage& m : state.mounted) {
    if (!m.contents || !m.contents->readable) continue;
    const std::string path = game_paths::SkinPath(game, m.name);
    // Progress within one archive is shifted by the sizes of those done: after a 100-byte package,
    // 20 bytes into a 50-byte one reports 120 of 150. The minimum keeps it from passing the total.
    archive_extraction::Verification verified = archive_extraction::Verify(
        path, [&](uint64_t done, uint64_t) { return !keepGoing || keepGoing(std::min(before + done, total), total); });
    // Packages verified before the stop keep their new results; this one and the rest keep what
    // they had.
    if (verified.cancelled) return false;
    // This read of the whole file replaces whatever was found before. Data
    // the game cannot read though it is whole is told from the directory at
    // every check (mount_check::Kind::kUnsupportedData): it is no damage.
    const archive_extraction::Outcome outcome = verified.failure.outcome;
    if (outcome != archive_extraction::Outcome::kOk && outcome != archive_extraction::Outcome::kUnsupportedMethod &&
        outcome != archive_extraction::Outcome::kEncrypted) {
      // An empty damagedEntry means no known damage, so a failure without an entry name needs a
      // text of its own.
      m.damagedEntry = verified.failure.entry.empty() ? std::string("（压缩包不完整）") : verified.failure.entry;
      contents_cache::Shared().NoteDamaged(path, m.damagedEntry);
    } else {
      m.damagedEntry.clear();
      contents_cache::Shared().NoteIntact(path);
    }
    before += files::Size(path);
  }
  // The answer to this last call is ignored: the work is complete and can't be stopped any more.
  if (keepGoing) keepGoing(total, total);
  return true;
}

}  // namespace mount_check_scan
