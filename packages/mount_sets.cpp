#include "packages/mount_sets.h"

#include <algorithm>
#include <optional>

#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/text.h"
#include "packages/content_conflicts.h"
#include "packages/mount_switch.h"
#include "packages/package_overlap.h"

namespace mount_sets {
namespace {

constexpr char kSeparator = '|';
constexpr size_t kLongestName = 40;

std::string Join(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += kSeparator;
    joined += name;
  }
  return joined;
}

}  // namespace

std::string File() { return settings::ConfigFolder() + "\\方案.ini"; }

std::vector<std::string> Names() { return settings::Sections(File()); }

std::string NameProblem(std::string_view name) {
  std::string trimmed = text::Trim(name);
  if (trimmed.empty()) return "方案名称不能为空！";
  if (trimmed.size() > kLongestName) return "方案名称太长了，请不要超过20个汉字。";
  // The INI file takes "[" "]" and "=" for its own; control characters
  // would not survive it. Checked character by character: the second byte
  // of a GBK character may be any of these bytes (揮 ends in "]").
  for (size_t at = 0; at < trimmed.size(); at += text::CharLength(trimmed, at)) {
    if (text::CharLength(trimmed, at) != 1) continue;
    char c = trimmed[at];
    if (c == '[' || c == ']' || c == '=' || static_cast<unsigned char>(c) < 0x20) {
      return "方案名称不能包含 [ ] = 等符号。";
    }
  }
  return {};
}

bool SameName(std::string_view a, std::string_view b) {
  std::string ta = text::Trim(a), tb = text::Trim(b);
  if (ta.size() != tb.size()) return false;
  for (size_t at = 0; at < ta.size();) {
    size_t n = text::CharLength(ta, at);
    if (n == 1 ? text::FoldAscii(ta[at]) != text::FoldAscii(tb[at]) : ta.compare(at, n, tb, at, n) != 0) return false;
    at += n;
  }
  return true;
}

std::vector<std::string> SplitPackages(std::string_view joined) {
  std::vector<std::string> names;
  size_t start = 0;
  // Split at "|" characters only: 116 GBK characters (東 億 質 觸 ...) have
  // it as their second byte.
  for (size_t at = 0; at <= joined.size();) {
    if (at == joined.size() || (joined[at] == kSeparator && text::CharLength(joined, at) == 1)) {
      if (at > start) names.emplace_back(joined.substr(start, at - start));
      start = at + 1;
      if (at == joined.size()) break;
      ++at;
      continue;
    }
    at += text::CharLength(joined, at);
  }
  return names;
}

std::vector<std::string> PackagesOf(std::string_view name) {
  return SplitPackages(settings::Read(File(), name, settings::kKey));
}

std::string SavedStatus(std::string_view name) { return "已保存方案“" + std::string(name) + "”"; }
std::string AppliedStatus(std::string_view name) { return "已切换到方案“" + std::string(name) + "”"; }

std::string MissingMessage(std::string_view name, const std::vector<std::string>& missing) {
  std::string text = "已切换到方案“" + std::string(name) + "”，但以下皮肤包已不在Skins文件夹中，未能挂载：\r\n";
  for (const std::string& package : missing) text += "\r\n" + package;
  return text;
}

void Save(packages::PackageUi& ui, std::string_view name) {
  const std::string game = paths::GameFolder();
  // What is mounted now and still in the Skins folder.
  std::optional<std::string> list = mount_list::Read(game);
  if (!list) {
    ui.Show(kListUnreadable, packages::kErrorBox);
    return;
  }
  std::vector<std::string> mounted;
  for (const std::string& package : mount_list::MountedPackages(*list)) {
    if (folder_ops::IsFile(game_paths::SkinPath(game, package))) mounted.push_back(package);
  }
  std::string trimmed = text::Trim(name);
  // The file finds sections without regard to letter case: a set saved as
  // "abc" replaces "ABC" (the player agreed to it), under the new spelling.
  for (const std::string& existing : Names()) {
    if (existing != trimmed && SameName(existing, trimmed)) settings::RemoveSection(File(), existing);
  }
  if (!folder_ops::CreateFolderTree(settings::ConfigFolder()) ||
      !settings::Write(File(), trimmed, settings::kKey, Join(mounted)) ||
      settings::Read(File(), trimmed, settings::kKey, "\x01") != Join(mounted)) {
    ui.Show(kSaveFailed, packages::kErrorBox);
    return;
  }
  ui.SetsChanged();
  ui.ShowStatus(SavedStatus(trimmed));
}

void Remove(packages::PackageUi& ui, std::string_view name) {
  settings::RemoveSection(File(), name);
  ui.SetsChanged();
}

void Apply(packages::PackageUi& ui, std::string_view name, const package_import::ConflictAnswers* answers) {
  const std::string game = paths::GameFolder();
  std::vector<std::string> present, missing;
  for (const std::string& package : PackagesOf(name)) {
    (folder_ops::IsFile(game_paths::SkinPath(game, package)) ? present : missing).push_back(package);
  }
  // Packages of the set that fight with each other: the player decides
  // whether the later of each pair sits this one out.
  if (!answers) {
    std::vector<packages::ConflictPair> pairs = content_conflicts::Among(game, present);
    if (!pairs.empty()) {
      packages::ConflictQuestion question;
      question.origin = packages::ConflictQuestion::Origin::kApplySet;
      question.subject = std::string(name);
      question.pairs = pairs;
      // In the set's own order, each package unless it conflicts with one
      // already kept: of a chain a-b-c, only b sits this one out.
      std::vector<std::pair<std::string, std::string>> conflicts;
      for (const packages::ConflictPair& pair : pairs) conflicts.emplace_back(pair.first, pair.second);
      question.mountedSameHero = package_overlap::LeftOut(present, conflicts);
      ui.AskAboutConflicts(std::move(question));
      return;
    }
  } else {
    for (const std::string& left : answers->pause) {
      present.erase(std::remove(present.begin(), present.end(), left), present.end());
    }
  }
  bool written = mount_list::Edit(game, [&](const std::string& loaded) {
    std::string text = mount_list::RemoveAllMountLines(loaded);
    // The game's own lines first, each set package on a line of its own.
    if (!text.empty() && !text::EndsWith(text, mount_list::kLineBreak)) text += mount_list::kLineBreak;
    for (size_t i = 0; i < present.size(); ++i) {
      if (i > 0) text += mount_list::kLineBreak;
      text = mount_list::AppendMountLine(text, present[i]);
    }
    return text;
  });
  // Read back: exactly the set is mounted.
  std::optional<std::string> after = written ? mount_list::Read(game) : std::nullopt;
  if (!after || mount_list::MountedPackages(*after).size() != present.size()) {
    ui.Show(kFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
  if (!missing.empty()) {
    ui.Show(MissingMessage(name, missing), packages::kErrorBox);
  } else {
    std::string status = AppliedStatus(name);
    if (ui.GameRunning()) status += "，" + std::string(mount_switch::kNextGameStart);
    ui.ShowStatus(status);
  }
}

}  // namespace mount_sets
