/*
 * Finds out which packages a game update has touched, remembers them as marks in one file per
 * game, and turns them into a single question for the player. Look compares the game's files with
 * their record and writes marks; NextQuestion joins the unasked marks with the mounts that were
 * lost; Answer carries out the reply in the mount list. Loading and saving of marks happens under
 * g_lock, held from load to save wherever marks change. Lost names wait in g_beingAsked from
 * NextQuestion until Answer, so the same loss is not asked about twice in between.
 */
#include "packages/game_changes.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "base/atomic_file.h"
#include "base/file_identity.h"
#include "base/file_system.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/settings.h"
#include "base/win_handles.h"
#include "packages/character_snapshot.h"
#include "packages/content_conflicts.h"
#include "packages/contents_cache.h"
#include "packages/game_files_watch.h"
#include "packages/lost_mounts.h"
#include "packages/package_import.h"
#include "packages/update_impact.h"

namespace game_changes {
namespace {

// Serialises every read-change-write of a marks file (the worker writes; a
// refresh on the window's thread only reads).
std::mutex g_lock;

// Mounts the game took away that have been asked about and whose answer has
// not been carried out yet: not asked again meanwhile. The worker only.
std::vector<std::string> g_beingAsked;

// The caller holds g_lock. A file that cannot be opened, is too large, does not parse or names
// another game gives nothing, so callers treat all four as having no marks.
std::optional<update_marks::Marks> LoadLocked(const std::string& game) {
  win::UniqueFile file(files::Open(MarksFile(game), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, 0));
  if (!file) return std::nullopt;
  std::string text;
  char buffer[16384];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    text.append(buffer, got);
    // Tested after each append, so at most one 16 KB buffer beyond 16 MiB is held before the file
    // is given up.
    if (text.size() > (16u << 20)) return std::nullopt;
  }
  std::optional<update_marks::Marks> marks = update_marks::Parse(text);
  // Compared byte for byte: the same folder spelled in another letter case does not match.
  if (marks && marks->game != game) return std::nullopt;
  return marks;
}

// The caller holds g_lock. An empty set of marks is stored as no file at all, which LoadLocked
// reads back as nothing.
bool SaveLocked(const update_marks::Marks& marks) {
  const std::string path = MarksFile(marks.game);
  if (marks.marks.empty()) {
    files::Delete(path);
    // Judged by whether the file is gone, not by the delete call, so having had no file to begin
    // with is a success too.
    return files::Attributes(path) == INVALID_FILE_ATTRIBUTES;
  }
  return folder_ops::CreateFolderTree(path.substr(0, path.find_last_of('\\'))) &&
         atomic_file::Write(path, update_marks::Serialize(marks));
}

// An empty string means that no identity could be had. Look never stores an empty one, so a mark
// it wrote stops matching once its package file is gone.
std::string IdentityNow(const std::string& game, std::string_view package) {
  std::optional<files::Identity> identity = files::IdentityOf(game_paths::SkinPath(game, package));
  return identity ? files::IdentityText(*identity) : std::string();
}

// The copies are needed because a string_view need not end in a 0 byte, which _stricmp relies on.
bool Same(std::string_view a, std::string_view b) { return _stricmp(std::string(a).c_str(), std::string(b).c_str()) == 0; }

std::string HeroOf(const ini::Snapshot& heroes, const std::string& game, const std::string& package) {
  auto contents = contents_cache::Shared().Get(game_paths::SkinPath(game, package));
  return content_conflicts::HeroOf(heroes, game, package, contents.get());
}

}  // namespace

// Swaps the last four bytes of the record file's path, its extension, for the new ending: "K.txt"
// becomes "K-更新.txt" in the same folder.
std::string MarksFile(std::string_view game) {
  std::string record = game_files_watch::RecordFile(game);
  return record.substr(0, record.size() - 4) + "-更新.txt";
}

std::vector<update_marks::Mark> CurrentMarks(const std::string& game) {
  std::vector<update_marks::Mark> current;
  std::optional<update_marks::Marks> marks;
  {
    // Held for the read alone; the identity checks below touch the disk once per mark and would
    // otherwise keep the worker waiting.
    std::lock_guard<std::mutex> hold(g_lock);
    marks = LoadLocked(game);
  }
  if (!marks) return current;
  for (update_marks::Mark& mark : marks->marks) {
    if (IdentityNow(game, mark.package) == mark.identity) current.push_back(std::move(mark));
  }
  return current;
}

bool Look(const std::string& game) {
  std::optional<game_files::Difference> changes = game_files_watch::Refresh(game);
  if (!changes || changes->Empty()) return false;
  // Done before packages are considered, so the snapshot follows the game even when no package is
  // affected.
  character_snapshot::Refresh(game, *changes);
  const ini::Snapshot heroes = settings::ReadSnapshot(settings::HeroNameFile());
  std::vector<update_impact::Package> packages;
  for (const std::string& name : game_paths::ListedPackages(game)) {
    update_impact::Package package;
    package.name = name;
    package.contents = contents_cache::Shared().Get(game_paths::SkinPath(game, name));
    package.heroFolder = package.contents ? package.contents->heroFolder : std::string();
    package.hero = content_conflicts::HeroOf(heroes, game, name, package.contents.get());
    packages.push_back(std::move(package));
  }
  std::vector<update_impact::Affected> affected = update_impact::Find(*changes, packages);
  // Still true: the result tells whether the game's files changed, not whether a mark was made.
  if (affected.empty()) return true;
  // Taken only after the slow walk and matching, then kept through load, merge and save, so that
  // no other change to the marks falls in between and is lost.
  std::lock_guard<std::mutex> hold(g_lock);
  update_marks::Marks marks = LoadLocked(game).value_or(update_marks::Marks{game, {}});
  for (const update_impact::Affected& a : affected) {
    const std::string identity = IdentityNow(game, a.name);
    // Without an identity the mark could not be tied to a particular package file.
    if (identity.empty()) continue;
    auto found = std::find_if(marks.marks.begin(), marks.marks.end(),
                              [&](const update_marks::Mark& m) { return Same(m.package, a.name); });
    // A mark made for an earlier package file is dropped with its file list and flags, since they
    // describe a file that has been replaced. With the same identity the old mark stays and
    // gathers the new changes.
    if (found == marks.marks.end() || found->identity != identity) {
      if (found != marks.marks.end()) marks.marks.erase(found);
      marks.marks.push_back({a.name, identity, false, a.heroFolderChanged, {}});
      // The erase and push_back invalidate the iterator, so it is set again to the new last
      // element.
      found = marks.marks.end() - 1;
    }
    // Touched again: asked again.
    found->asked = false;
    // Once set it stays set: a later update that leaves the folder alone does not clear it.
    found->heroFolderChanged = found->heroFolderChanged || a.heroFolderChanged;
    for (const std::string& file : a.files) {
      // The list stops growing at kKeptFiles. Names already in it are skipped below, so repeated
      // updates of one file take up one place.
      if (found->files.size() >= update_marks::kKeptFiles) break;
      if (std::none_of(found->files.begin(), found->files.end(), [&](const std::string& f) { return Same(f, file); })) {
        found->files.push_back(file);
      }
    }
  }
  SaveLocked(marks);
  return true;
}

std::optional<packages::GameChangeQuestion> NextQuestion(const std::string& game) {
  packages::GameChangeQuestion question;
  for (std::string& lost : lost_mounts::Find(game)) {
    if (std::none_of(g_beingAsked.begin(), g_beingAsked.end(), [&](const std::string& b) { return Same(b, lost); })) {
      question.lost.push_back(std::move(lost));
    }
  }
  std::optional<std::string> list = mount_list::Read(game);
  const mount_list::MountedLines mounted(list.value_or(std::string()));
  const ini::Snapshot heroes = settings::ReadSnapshot(settings::HeroNameFile());
  std::vector<update_impact::Affected> affected;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    std::optional<update_marks::Marks> marks = LoadLocked(game);
    if (marks) {
      bool changed = false;
      for (update_marks::Mark& mark : marks->marks) {
        // A mark whose package file has been replaced is passed over here but not deleted.
        if (mark.asked || IdentityNow(game, mark.package) != mark.identity) continue;
        const bool lost = std::any_of(question.lost.begin(), question.lost.end(),
                                      [&](const std::string& l) { return Same(l, mark.package); });
        // When the mount list cannot be read, only lost packages qualify. A mark skipped here
        // keeps asked unset, so it can still come up in a later call, for instance once the
        // package is mounted.
        if (!lost && !(list && mounted.Contains(mark.package))) continue;
        // Noted when the question is built, not when it is answered; only a further change found
        // by Look clears it.
        mark.asked = true;
        changed = true;
        update_impact::Affected a;
        a.name = mark.package;
        a.hero = HeroOf(heroes, game, mark.package);
        affected.push_back(std::move(a));
      }
      if (changed) SaveLocked(*marks);
    }
  }
  if (question.lost.empty() && affected.empty()) return std::nullopt;
  g_beingAsked.insert(g_beingAsked.end(), question.lost.begin(), question.lost.end());
  for (const update_impact::Affected& a : affected) question.affected.emplace_back(a.name, a.hero);
  if (affected.empty()) {
    question.text = lost_mounts::Question(question.lost);
  } else if (question.lost.empty()) {
    question.text = update_impact::Question(affected);
  } else {
    question.text = update_impact::CombinedQuestion(question.lost, affected);
  }
  return question;
}

void AskAfterRefresh(packages::PackageUi& ui, const std::string& game) {
  bool newlyLost = false;
  for (const std::string& lost : lost_mounts::Find(game)) {
    newlyLost = newlyLost ||
                std::none_of(g_beingAsked.begin(), g_beingAsked.end(), [&](const std::string& b) { return Same(b, lost); });
  }
  // Look runs only for a loss not yet asked about, and before NextQuestion, which reads the marks
  // that Look writes.
  if (newlyLost && Look(game)) ui.RefreshList();
  if (std::optional<packages::GameChangeQuestion> question = NextQuestion(game)) {
    ui.AskAboutGameChanges(std::move(*question));
  }
}

void Answer(packages::PackageUi& ui, const std::string& game, const packages::GameChangeQuestion& question, bool yes) {
  // Once carried out, the names may be asked about again: the game's next
  // update can take them away once more.
  std::erase_if(g_beingAsked, [&](const std::string& b) {
    return std::any_of(question.lost.begin(), question.lost.end(), [&](const std::string& l) { return Same(b, l); });
  });
  if (!yes) {
    // Only the lost mounts are dropped. The marks stay in their file with asked set, so the list
    // can go on showing them.
    lost_mounts::Forget(question.lost);
    return;
  }
  auto touched = [&](const std::string& name) {
    return std::any_of(question.affected.begin(), question.affected.end(),
                       [&](const auto& a) { return Same(a.first, name); });
  };
  // With A and B lost and B and C affected, back is A, pause is B and C, and offNow further down
  // is B. A lost package whose file no longer exists is not put back.
  std::vector<std::string> back;
  for (const std::string& name : question.lost) {
    if (!touched(name) && folder_ops::IsFile(game_paths::SkinPath(game, name))) back.push_back(name);
  }
  std::vector<std::string> pause;
  for (const auto& [name, hero] : question.affected) pause.push_back(name);
  // One write: the game never sees half of it.
  if (!package_import::MountPackages(game, back, pause)) {
    ui.Show(lost_mounts::kRemountFailed, packages::kErrorBox);
    ui.RefreshList();
    return;
  }
  // What the update touched and now stays off needs no asking as lost.
  std::vector<std::string> offNow;
  for (const std::string& name : question.lost) {
    if (touched(name)) offNow.push_back(name);
  }
  lost_mounts::Forget(offNow);
  ui.RefreshList();
  if (!pause.empty()) ui.ShowStatus("已暂停 " + std::to_string(pause.size()) + " 个被游戏更新改动的皮肤包");
}

void Unmark(const std::string& game, std::string_view package) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::optional<update_marks::Marks> marks = LoadLocked(game);
  if (!marks) return;
  const size_t before = marks->marks.size();
  std::erase_if(marks->marks, [&](const update_marks::Mark& m) { return Same(m.package, package); });
  // Written only if a mark was removed; taking out the last one makes SaveLocked delete the file.
  if (marks->marks.size() != before) SaveLocked(*marks);
}

}  // namespace game_changes
