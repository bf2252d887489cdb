#include "packages/skin_switch_text.h"

#include <algorithm>
#include <map>

#include "base/mount_list_text.h"
#include "base/text.h"

namespace skin_switch {
namespace {

// Names as the file system takes them: ASCII letters in any case, a
// double-byte character whole.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size();) {
    size_t n = text::CharLength(a, at);
    if (text::CharLength(b, at) != n) return false;
    if (n == 1 ? text::FoldAscii(a[at]) != text::FoldAscii(b[at]) : a.substr(at, n) != b.substr(at, n)) return false;
    at += n;
  }
  return true;
}

}  // namespace

std::vector<MenuHero> BuildMenu(const std::vector<Package>& packages, const Before& before) {
  // Grouped by the hero's exact bytes, each group in the order of `packages`.
  std::map<std::string, std::vector<MenuPackage>> byHero;
  for (const Package& package : packages) {
    if (package.hero.empty()) continue;
    byHero[package.hero].push_back(MenuPackage{package.name, package.mounted});
  }
  std::vector<MenuHero> menu;
  for (auto& [hero, entries] : byHero) {
    if (entries.size() < 2) continue;
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const MenuPackage& a, const MenuPackage& b) { return before(a.name, b.name); });
    menu.push_back(MenuHero{hero, std::move(entries)});
  }
  std::stable_sort(menu.begin(), menu.end(), [&](const MenuHero& a, const MenuHero& b) { return before(a.hero, b.hero); });
  return menu;
}

std::vector<std::string> SameHeroOthers(const std::vector<Package>& packages, std::string_view chosen) {
  auto it = std::find_if(packages.begin(), packages.end(), [&](const Package& p) { return SameName(p.name, chosen); });
  if (it == packages.end() || it->hero.empty()) return {};
  std::vector<std::string> others;
  for (const Package& package : packages) {
    if (package.hero == it->hero && !SameName(package.name, chosen)) others.push_back(package.name);
  }
  return others;
}

std::vector<std::string> PackagesOf(const std::vector<Package>& packages, std::string_view hero) {
  std::vector<std::string> names;
  if (hero.empty()) return names;
  for (const Package& package : packages) {
    if (package.hero == hero) names.push_back(package.name);
  }
  return names;
}

std::string PausedText(std::string_view loaded, const std::vector<std::string>& paused) {
  // Only the mounted ones are taken out: each removal reads the whole text.
  const mount_list::MountedLines mounted(loaded);
  std::string text(loaded);
  bool changed = false;
  for (const std::string& name : paused) {
    if (!mounted.Contains(name)) continue;
    text = mount_list::RemoveMountLine(text, name);
    changed = true;
  }
  // As a pause leaves the list.
  return changed ? mount_list::Normalise(text) : text;
}

std::string SwitchedText(std::string_view loaded, std::string_view chosen, const std::vector<std::string>& others) {
  std::string text = PausedText(loaded, others);
  if (mount_list::IsMounted(text, chosen)) return text;
  // On a line of its own, as a resume adds it.
  if (!text.empty() && !text::EndsWith(text, mount_list::kLineBreak)) text += mount_list::kLineBreak;
  return mount_list::AppendMountLine(text, chosen);
}

}  // namespace skin_switch
