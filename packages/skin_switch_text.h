// The one-click switch of a hero's skin, its pure part: which packages
// belong to which hero (the tray's "切换皮肤" menu), and the mount list text
// a switch writes. skin_switch.h reads the disk and writes the list.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skin_switch {

// A package of the Skins folder as the skin list shows it.
struct Package {
  std::string name;
  std::string hero;  // as the hero name file records it; empty when unknown
  bool mounted = false;
};

// One entry of a hero's submenu.
struct MenuPackage {
  std::string name;
  bool mounted = false;
  bool operator==(const MenuPackage&) const = default;
};

// One hero's submenu: its packages, in order.
struct MenuHero {
  std::string hero;
  std::vector<MenuPackage> packages;
  bool operator==(const MenuHero&) const = default;
};

// "a goes before b" for names as the player reads them.
using Before = std::function<bool(const std::string& a, const std::string& b)>;

// The heroes that have two or more packages (a hero as the list shows it,
// byte for byte; packages without a known hero are left out), in the order
// `before` gives, each with its packages in that order too. Names that
// `before` counts as equal keep the order of `packages`.
std::vector<MenuHero> BuildMenu(const std::vector<Package>& packages, const Before& before);

// The packages of `packages` with the hero of `chosen`, other than `chosen`
// itself (names compared as the file system does, ASCII letters in any
// case). None when `chosen` has no known hero or is not among them.
std::vector<std::string> SameHeroOthers(const std::vector<Package>& packages, std::string_view chosen);

// The packages of `packages` whose hero is `hero` (none for an empty hero).
std::vector<std::string> PackagesOf(const std::vector<Package>& packages, std::string_view hero);

// The list text after a switch: every line of `others` taken out as a pause
// takes it out, then `chosen` mounted once, on a line of its own at the end,
// unless a line already mounts it. Every other line stays as it was.
std::string SwitchedText(std::string_view loaded, std::string_view chosen, const std::vector<std::string>& others);

// The list text with every line of `paused` taken out ("全部暂停").
std::string PausedText(std::string_view loaded, const std::vector<std::string>& paused);

}  // namespace skin_switch
