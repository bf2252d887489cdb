#include "packages/culprit_search_run.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "base/atomic_file.h"
#include "base/diagnostic_log.h"
#include "base/file_system.h"
#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/win_handles.h"
#include "packages/culprit_search.h"
#include "packages/lost_mounts.h"
#include "packages/mount_sets.h"
#include "packages/mount_switch.h"
#include "packages/pending_job_text.h"

namespace culprit_run {
namespace {

using culprit_search::Search;
using packages::PackageUi;

constexpr std::string_view kHeader = "#找出问题皮肤\t1";
constexpr std::string_view kGameWord = "游戏目录";
constexpr std::string_view kSetWord = "方案";
constexpr std::string_view kWritingWord = "正在写入";
constexpr std::string_view kNextRoundWord = "下一轮";
constexpr std::string_view kPutBackWord = "结束";
constexpr std::string_view kPutBackPausedWord = "暂停";
constexpr std::string_view kLineBreak = "\r\n";
constexpr char kSeparator = '\t';

// What a write of the list under way is for.
enum class Writing { kNothing, kNextRound, kPutBack, kPutBackPaused };

struct State {
  std::string game;
  std::string set;
  Writing writing = Writing::kNothing;
  std::optional<Search> search;  // always there once read or started
};

std::string_view WordOf(Writing writing) {
  switch (writing) {
    case Writing::kNextRound:
      return kNextRoundWord;
    case Writing::kPutBack:
      return kPutBackWord;
    case Writing::kPutBackPaused:
      return kPutBackPausedWord;
    case Writing::kNothing:
      break;
  }
  return {};
}

std::string Text(const State& state) {
  std::string out(kHeader);
  out += kLineBreak;
  out += std::string(kGameWord) + kSeparator + state.game + std::string(kLineBreak);
  out += std::string(kSetWord) + kSeparator + state.set + std::string(kLineBreak);
  if (state.writing != Writing::kNothing) {
    out += std::string(kWritingWord) + kSeparator + std::string(WordOf(state.writing)) + std::string(kLineBreak);
  }
  out += state.search->Serialize();
  return out;
}

// Cuts the next line (CR LF or LF) off `rest`.
std::string_view NextLine(std::string_view& rest) {
  size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// "word<TAB>value" with this word: the value.
std::optional<std::string_view> ValueOf(std::string_view line, std::string_view word) {
  if (line.size() <= word.size() || line.substr(0, word.size()) != word || line[word.size()] != kSeparator) {
    return std::nullopt;
  }
  return line.substr(word.size() + 1);
}

// The state of `bytes`: false for a text damaged in any way. `state`'s game
// folder and set name are filled in as far as they could be read, so that
// a damaged state can still be told apart by its game folder.
bool Parse(std::string_view bytes, State& state) {
  std::string_view rest = text::CutAtTerminator(bytes);
  if (NextLine(rest) != kHeader) return false;
  std::optional<std::string_view> game = ValueOf(NextLine(rest), kGameWord);
  if (!game || !pending_jobs::IsGameFolder(*game)) return false;
  state.game = std::string(*game);
  std::optional<std::string_view> set = ValueOf(NextLine(rest), kSetWord);
  if (!set || !mount_sets::NameProblem(*set).empty() || text::Trim(*set) != *set) return false;
  state.set = std::string(*set);
  std::string_view after = rest;
  if (std::optional<std::string_view> writing = ValueOf(NextLine(after), kWritingWord)) {
    if (*writing == kNextRoundWord) {
      state.writing = Writing::kNextRound;
    } else if (*writing == kPutBackWord) {
      state.writing = Writing::kPutBack;
    } else if (*writing == kPutBackPausedWord) {
      state.writing = Writing::kPutBackPaused;
    } else {
      return false;
    }
    rest = after;
  }
  state.search = Search::Parse(rest);
  return state.search.has_value();
}

// Game folders compare as the file system compares them: ASCII letters in
// any case, whole characters, no trailing separator.
std::string FolderKey(std::string_view folder) {
  std::string key(folder);
  while (key.size() > 3 && text::EndsWith(key, "\\")) key.pop_back();
  for (size_t at = 0; at < key.size(); at += text::CharLength(key, at)) key[at] = text::FoldAscii(key[at]);
  return key;
}

bool SameFolder(std::string_view a, std::string_view b) { return FolderKey(a) == FolderKey(b); }

enum class Found { kNone, kUnreadable, kDamaged, kWhole };

// The file's bytes; false when it is there but cannot be read.
bool ReadFile(const std::string& path, std::string& bytes, bool& exists) {
  bytes.clear();
  exists = files::Attributes(path) != INVALID_FILE_ATTRIBUTES;
  if (!exists) return true;
  win::UniqueFile file(files::Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING));
  if (!file) return false;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    bytes.append(buffer, got);
  }
}

Found Load(State& state, std::string* bytesRead = nullptr) {
  std::string bytes;
  bool exists = false;
  if (!ReadFile(File(), bytes, exists)) return Found::kUnreadable;
  if (!exists) return Found::kNone;
  if (bytesRead) *bytesRead = bytes;
  return Parse(bytes, state) ? Found::kWhole : Found::kDamaged;
}

// Writes the file whole and reads it back.
bool WriteText(const std::string& text) {
  if (!folder_ops::CreateFolderTree(settings::ConfigFolder())) return false;
  std::string back;
  bool exists = false;
  return atomic_file::Write(File(), text) && ReadFile(File(), back, exists) && exists && back == text;
}

bool Save(const State& state) { return WriteText(Text(state)); }

bool RemoveFile() {
  files::SetAttributes(File(), FILE_ATTRIBUTE_NORMAL);
  files::Delete(File());
  return files::Attributes(File()) == INVALID_FILE_ATTRIBUTES;
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool InSkins(const std::string& game, std::string_view package) {
  return folder_ops::IsFile(game_paths::SkinPath(game, package));
}

// Whether the list mounts exactly `mount` of the search's packages `live`.
bool MountedAsMeant(const std::string& game, const std::vector<std::string>& live,
                    const std::vector<std::string>& mount) {
  std::optional<std::string> list = mount_list::Read(game);
  if (!list) return false;
  const mount_list::MountedLines listed(*list);
  return std::all_of(live.begin(), live.end(),
                     [&](const std::string& name) { return listed.Contains(name) == Contains(mount, name); });
}

// One write of the list: of the search's packages `live`, exactly `mount`
// mounted, on lines of their own after every other line, in the search's
// order; every other line stays as it is. True when the list, read back,
// says so.
bool MountOnly(const std::string& game, const std::vector<std::string>& live, const std::vector<std::string>& mount) {
  bool written = mount_list::Edit(game, [&](const std::string& loaded) {
    std::string text = loaded;
    for (const std::string& name : live) text = mount_list::RemoveMountLine(text, name);
    if (mount.empty()) return text;
    if (!text.empty() && !text::EndsWith(text, mount_list::kLineBreak)) text += mount_list::kLineBreak;
    for (size_t i = 0; i < mount.size(); ++i) {
      if (i > 0) text += mount_list::kLineBreak;
      text = mount_list::AppendMountLine(text, mount[i]);
    }
    return text;
  });
  return written && MountedAsMeant(game, live, mount);
}

// What happened to the search's packages since the search last wrote the
// list.
struct Meanwhile {
  std::vector<std::string> deleted;  // no longer in the Skins folder
  // Mounted by the search, unmounted since by the player (through this
  // program, whose record follows each of its writes).
  std::vector<std::string> paused;
  // Mounted by the search, gone from a list another program rewrote (the
  // game's update or repair): not the player's choice.
  std::vector<std::string> lost;
  bool Any() const { return !deleted.empty() || !paused.empty() || !lost.empty(); }
};

// `list`: the list as it is now; nothing when it may be half way to what
// the search meant (only deleted packages are found then).
Meanwhile Look(const std::string& game, const Search& search, const std::optional<std::string>& list) {
  Meanwhile found;
  const std::vector<std::string> current = search.Current();
  std::optional<mount_list::MountedLines> listed;
  std::vector<std::string> lost;
  if (list) {
    listed.emplace(*list);
    lost = lost_mounts::Find(game);
  }
  for (const std::string& name : search.Packages()) {
    if (!InSkins(game, name)) {
      found.deleted.push_back(name);
    } else if (listed && Contains(current, name) && !listed->Contains(name)) {
      (Contains(lost, name) ? found.lost : found.paused).push_back(name);
    }
  }
  return found;
}

std::string Joined(const std::vector<std::string>& names, std::string_view separator) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += separator;
    out += name;
  }
  return out;
}

Report RunningReport(const Search& search) {
  Report report;
  report.stage = Report::Stage::kRunning;
  report.status = culprit_search::StatusText(search);
  return report;
}

// What the window is told of a search read from the file, or of one that
// failed to go further.
Report ReportOf(const State& state) {
  const Search& search = *state.search;
  if (!search.Finished()) return RunningReport(search);
  Report report;
  report.stage = Report::Stage::kFinished;
  report.result = culprit_search::ResultText(search);
  report.culprits = search.Culprits();
  return report;
}

// Puts the search's packages back as they were mounted before it: every
// one still in the search and in the Skins folder is mounted (the culprits
// left out for kPause), in one write; the state file goes. A kill in the
// middle leaves the state saying so, and the next start writes the list
// again. False, with a box, when the list cannot be written: the state
// stays as it was.
bool PutBack(PackageUi& ui, const std::string& game, State state, Action action) {
  const std::string before = Text(state);
  const std::vector<std::string> live = state.search->Packages();
  const std::vector<std::string> culprits =
      action == Action::kPause ? state.search->Culprits() : std::vector<std::string>();
  std::vector<std::string> mount;
  for (const std::string& name : live) {
    if (InSkins(game, name) && !Contains(culprits, name)) mount.push_back(name);
  }
  state.writing = action == Action::kPause ? Writing::kPutBackPaused : Writing::kPutBack;
  if (!Save(state)) {
    ui.Show(kStateFailed, packages::kErrorBox);
    return false;
  }
  if (!MountOnly(game, live, mount)) {
    WriteText(before);
    ui.Show(kListFailed, packages::kErrorBox);
    return false;
  }
  // A state that cannot be removed is finished at the next start: its
  // line says the list is being put back, which is done again.
  if (!RemoveFile()) diagnostic_log::Write("结束排查", "", "无法删除排查.txt");
  ui.RefreshList();
  return true;
}

// Mounts the search's Current(), journalled in the state file first. The
// state on the disk stays as it was when the list cannot be written.
Report NextRound(PackageUi& ui, const std::string& game, State state, const std::string& before,
                 const Report& unchanged) {
  state.writing = Writing::kNextRound;
  if (!Save(state)) {
    WriteText(before);
    ui.Show(kStateFailed, packages::kErrorBox);
    return unchanged;
  }
  if (!MountOnly(game, state.search->Packages(), state.search->Current())) {
    WriteText(before);
    ui.Show(kListFailed, packages::kErrorBox);
    return unchanged;
  }
  // Without this, the next start writes the same list again: no harm.
  state.writing = Writing::kNothing;
  Save(state);
  ui.RefreshList();
  Report report = RunningReport(*state.search);
  report.newRound = true;
  report.tell = mount_switch::WhileTheGameRuns(ui, kStartTheGame);
  return report;
}

// The search has moved on (an answer, packages taken out): the next set is
// mounted, or the culprits are named, or, with none to name, everything is
// put back and the player told why.
Report Advance(PackageUi& ui, const std::string& game, State state, const std::string& before,
               const Report& unchanged) {
  const Search& search = *state.search;
  if (!search.Finished()) return NextRound(ui, game, std::move(state), before, unchanged);
  if (search.Result() == culprit_search::Outcome::kFound) {
    // The last set stays mounted until the player has chosen.
    state.writing = Writing::kNothing;
    if (!Save(state)) {
      WriteText(before);
      ui.Show(kStateFailed, packages::kErrorBox);
      return unchanged;
    }
    return ReportOf(state);
  }
  const std::string result = culprit_search::ResultText(search);
  if (!PutBack(ui, game, std::move(state), Action::kNone)) return unchanged;
  ui.Show(EndedWithoutCulpritMessage(result), packages::kInfoBox);
  return {};
}

// Says that the state file is damaged and removes it, when it belongs to
// this game folder (or no game folder can be read from it).
void Damaged(PackageUi& ui, const std::string& game, const State& state) {
  if (!state.game.empty() && !SameFolder(state.game, game)) return;
  diagnostic_log::Write("找出问题皮肤", "", "排查.txt已损坏");
  RemoveFile();
  ui.Show(DamagedMessage(state.set.empty() ? std::string(kSetName) : state.set), packages::kErrorBox);
}

// The state of this game folder's search, read for a step; nothing (and
// what the window is to show in `report`) when there is none to go on with.
std::optional<State> LoadForStep(PackageUi& ui, const std::string& game, std::string& before, Report& report) {
  State state;
  switch (Load(state, &before)) {
    case Found::kNone:
      return std::nullopt;
    case Found::kUnreadable:
      ui.Show(kStateUnreadable, packages::kErrorBox);
      // What the window shows stays as it is: an empty status keeps it.
      report.stage = Report::Stage::kRunning;
      return std::nullopt;
    case Found::kDamaged:
      Damaged(ui, game, state);
      return std::nullopt;
    case Found::kWhole:
      break;
  }
  if (!SameFolder(state.game, game)) return std::nullopt;
  return state;
}

}  // namespace

std::string File() { return settings::ConfigFolder() + "\\排查.txt"; }

std::string FreeSetName(const std::vector<std::string>& taken) {
  for (int n = 1;; ++n) {
    std::string name(kSetName);
    if (n > 1) name += std::to_string(n);
    if (std::none_of(taken.begin(), taken.end(), [&](const std::string& t) { return mount_sets::SameName(t, name); })) {
      return name;
    }
  }
}

std::string StartedMessage(size_t mounted, size_t packages, std::string_view setName) {
  return "已开始找出问题皮肤：现在挂载了 " + std::to_string(packages) + " 个皮肤包中的 " + std::to_string(mounted) +
         " 个，排查前的挂载已保存为方案“" + std::string(setName) + "”。\r\n" + std::string(kStartTheGame);
}

std::string TakenOutMessage(const std::vector<std::string>& names, bool answerNotTaken) {
  std::string text = "以下皮肤包在排查期间被删除或暂停，已不再参与排查：\r\n";
  for (const std::string& name : names) text += "\r\n" + name;
  if (answerNotTaken) {
    text += "\r\n\r\n这一轮本该挂载它们，所以这次的回答不算数。请用现在挂载的皮肤包再启动一次游戏，看看问题是否还在。";
  }
  return text;
}

std::string LostMessage(bool answerNotTaken) {
  std::string text = "挂载列表被改动过（可能是游戏更新或修复），这一轮要排查的皮肤包已重新挂载。";
  if (answerNotTaken) text += "\r\n刚才那局游戏没有加载它们，这次的回答不算数。请再启动一次游戏，看看问题是否还在。";
  return text;
}

std::string EndedWithoutCulpritMessage(std::string_view result) {
  return std::string(result) + "\r\n\r\n排查前挂载的皮肤包都已恢复。";
}

std::string DamagedMessage(std::string_view setName) {
  return "找出问题皮肤的记录（Config\\排查.txt）已损坏，排查无法继续。排查前的挂载保存在方案“" + std::string(setName) +
         "”中，可以在“方案”菜单中切换回去。";
}

std::string PausedStatus(const std::vector<std::string>& culprits) {
  return "已暂停 " + Joined(culprits, "、") + "，其余皮肤包已恢复排查前的挂载。";
}

bool Running(std::string_view game) {
  State state;
  switch (Load(state)) {
    case Found::kNone:
      return false;
    case Found::kWhole:
    case Found::kDamaged:
      return state.game.empty() || SameFolder(state.game, game);
    case Found::kUnreadable:
      return true;
  }
  return false;
}

bool RefuseSets(PackageUi& ui) {
  const std::string game = paths::GameFolder();
  if (game.empty() || !Running(game)) return false;
  ui.Show(kSetsRefused, packages::kInfoBox);
  return true;
}

Report Start(PackageUi& ui) {
  const std::string game = paths::GameFolder();
  if (game.empty()) return {};
  State old;
  const Found found = Load(old);
  if (found == Found::kUnreadable) {
    ui.Show(kStateUnreadable, packages::kErrorBox);
    return {};
  }
  if (found == Found::kWhole && SameFolder(old.game, game)) {
    ui.Show(kAlreadyRunning, packages::kInfoBox);
    return ReportOf(old);
  }
  std::optional<std::string> list = mount_list::Read(game);
  if (!list) {
    ui.Show(kListUnreadable, packages::kErrorBox);
    return {};
  }
  std::vector<std::string> mounted;
  for (std::string& name : mount_list::MountedPackages(*list)) {
    if (InSkins(game, name)) mounted.push_back(std::move(name));
  }
  if (mounted.size() < 2) {
    ui.Show(kTooFew, packages::kInfoBox);
    return {};
  }
  std::optional<Search> search = Search::Start(mounted);
  if (!search) {
    ui.Show(kCannotStart, packages::kErrorBox);
    return {};
  }
  // What is mounted now is kept as a set of its own, never over one the
  // player saved.
  const std::string set = FreeSetName(mount_sets::Names());
  mount_sets::Save(ui, set);
  // Its "已保存方案" would stand in the status panel in place of the round.
  ui.ClearStatus();
  const std::vector<std::string> names = mount_sets::Names();
  if (std::find(names.begin(), names.end(), set) == names.end()) return {};  // Save said why
  if (mount_sets::PackagesOf(set) != mounted) {
    mount_sets::Remove(ui, set);
    ui.Show(kListUnreadable, packages::kErrorBox);
    return {};
  }
  if (found != Found::kNone) diagnostic_log::Write("找出问题皮肤", "", "另一个游戏目录的排查记录被替换：" + old.game);

  State state{game, set, Writing::kNextRound, std::move(search)};
  if (!Save(state)) {
    mount_sets::Remove(ui, set);
    ui.Show(kStateFailed, packages::kErrorBox);
    return {};
  }
  if (!MountOnly(game, state.search->Packages(), state.search->Current())) {
    RemoveFile();
    mount_sets::Remove(ui, set);
    ui.Show(kListFailed, packages::kErrorBox);
    return {};
  }
  state.writing = Writing::kNothing;
  Save(state);
  ui.RefreshList();
  ui.Show(mount_switch::WhileTheGameRuns(ui, StartedMessage(state.search->Current().size(), mounted.size(), set)),
          packages::kInfoBox);
  Report report = RunningReport(*state.search);
  report.newRound = true;
  return report;
}
// The mount list as it is now, unless a write of it was cut off half way
// (then the search's own record stands for it). False, with the player
// told, when the list cannot be read.
bool ReadListUnlessWriting(packages::PackageUi& ui, const std::string& game, const State& state,
                           std::optional<std::string>& list) {
  if (state.writing != Writing::kNothing) return true;
  list = mount_list::Read(game);
  if (!list) ui.Show(kListUnreadable, packages::kErrorBox);
  return list.has_value();
}


Report Answer(PackageUi& ui, bool problemStillThere) {
  const std::string game = paths::GameFolder();
  std::string before;
  Report report;
  std::optional<State> state = LoadForStep(ui, game, before, report);
  if (!state) return report;
  const Report unchanged = ReportOf(*state);
  Search& search = *state->search;
  if (search.Finished()) return unchanged;
  std::optional<std::string> list;
  if (!ReadListUnlessWriting(ui, game, *state, list)) return unchanged;
  const Meanwhile meanwhile = Look(game, search, list);
  // The game was played with the set the search meant only when every
  // package of it was still mounted (and a write of the list was not cut
  // off half way).
  const std::vector<std::string> current = search.Current();
  const bool roundTakenOut = !meanwhile.paused.empty() ||
                             std::any_of(meanwhile.deleted.begin(), meanwhile.deleted.end(),
                                         [&](const std::string& name) { return Contains(current, name); });
  if (state->writing == Writing::kNothing && !roundTakenOut && meanwhile.lost.empty()) {
    search.Answer(problemStillThere);
  }
  // Taken out after the answer: one deleted while it was not mounted had
  // no part in the game answered about.
  std::vector<std::string> takenOut = meanwhile.deleted;
  takenOut.insert(takenOut.end(), meanwhile.paused.begin(), meanwhile.paused.end());
  for (const std::string& name : takenOut) search.Remove(name);
  if (!takenOut.empty()) ui.Show(TakenOutMessage(takenOut, roundTakenOut), packages::kInfoBox);
  if (!meanwhile.lost.empty()) ui.Show(LostMessage(true), packages::kInfoBox);
  return Advance(ui, game, std::move(*state), before, unchanged);
}

Report End(PackageUi& ui, Action action) {
  const std::string game = paths::GameFolder();
  std::string before;
  Report report;
  std::optional<State> state = LoadForStep(ui, game, before, report);
  if (!state) return report;
  const Report unchanged = ReportOf(*state);
  // A package the player paused or deleted meanwhile stays as they left it.
  if (!state->search->Finished() && state->writing == Writing::kNothing) {
    if (std::optional<std::string> list = mount_list::Read(game)) {
      const Meanwhile meanwhile = Look(game, *state->search, list);
      for (const std::string& name : meanwhile.paused) state->search->Remove(name);
    }
  }
  const std::vector<std::string> culprits = state->search->Culprits();
  if (!PutBack(ui, game, std::move(*state), action)) return unchanged;
  ui.ShowStatus(action == Action::kPause && !culprits.empty() ? PausedStatus(culprits) : std::string(kEnded));
  return {};
}

Report Resume(PackageUi& ui) {
  const std::string game = paths::GameFolder();
  if (game.empty()) return {};
  std::string before;
  Report report;
  std::optional<State> state = LoadForStep(ui, game, before, report);
  if (!state) return report;
  const Report unchanged = ReportOf(*state);
  // A put-back cut off by a kill is done again.
  if (state->writing == Writing::kPutBack || state->writing == Writing::kPutBackPaused) {
    const Action action = state->writing == Writing::kPutBackPaused ? Action::kPause : Action::kNone;
    const std::vector<std::string> culprits = state->search->Culprits();
    if (!PutBack(ui, game, std::move(*state), action)) return unchanged;
    ui.ShowStatus(action == Action::kPause && !culprits.empty() ? PausedStatus(culprits) : std::string(kEnded));
    return {};
  }
  Search& search = *state->search;
  if (search.Finished()) return unchanged;
  std::optional<std::string> list;
  if (!ReadListUnlessWriting(ui, game, *state, list)) return unchanged;
  const Meanwhile meanwhile = Look(game, search, list);
  std::vector<std::string> takenOut = meanwhile.deleted;
  takenOut.insert(takenOut.end(), meanwhile.paused.begin(), meanwhile.paused.end());
  for (const std::string& name : takenOut) search.Remove(name);
  if (!takenOut.empty()) ui.Show(TakenOutMessage(takenOut, false), packages::kInfoBox);
  if (!meanwhile.lost.empty()) ui.Show(LostMessage(false), packages::kInfoBox);
  // Nothing changed: the set mounted before the program ended waits for
  // its game.
  if (state->writing == Writing::kNothing && takenOut.empty() && meanwhile.lost.empty()) return unchanged;
  return Advance(ui, game, std::move(*state), before, unchanged);
}

}  // namespace culprit_run
