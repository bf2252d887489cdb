#include "packages/mount_sets.h"

#include "base/folder_ops.h"
#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/program_paths.h"
#include "base/settings.h"
#include "base/text.h"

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
  // would not survive it.
  for (char c : trimmed) {
    if (c == '[' || c == ']' || c == '=' || static_cast<unsigned char>(c) < 0x20) {
      return "方案名称不能包含 [ ] = 等符号。";
    }
  }
  return {};
}

std::vector<std::string> PackagesOf(std::string_view name) {
  std::string joined = settings::Read(File(), name, settings::kKey);
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= joined.size() && !joined.empty()) {
    size_t end = joined.find(kSeparator, start);
    if (end == std::string::npos) end = joined.size();
    if (end > start) names.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return names;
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
  std::vector<std::string> mounted;
  for (const std::string& package : mount_list::MountedPackages(mount_list::Load(game))) {
    if (folder_ops::IsFile(game_paths::SkinPath(game, package))) mounted.push_back(package);
  }
  std::string trimmed = text::Trim(name);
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

void Apply(packages::PackageUi& ui, std::string_view name) {
  const std::string game = paths::GameFolder();
  std::vector<std::string> present, missing;
  for (const std::string& package : PackagesOf(name)) {
    (folder_ops::IsFile(game_paths::SkinPath(game, package)) ? present : missing).push_back(package);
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
  std::vector<std::string> now = written ? mount_list::MountedPackages(mount_list::Load(game)) : present;
  if (!written || now.size() != present.size()) {
    ui.Show(kFailed, packages::kErrorBox);
    return;
  }
  ui.RefreshList();
  if (!missing.empty()) {
    ui.Show(MissingMessage(name, missing), packages::kErrorBox);
  } else {
    ui.ShowStatus(AppliedStatus(name));
  }
}

}  // namespace mount_sets
