// The one-click switch of a hero's skin, from the tray menu's "切换皮肤":
// mounting one package pauses every other package of the same hero, in one
// write of the mount list; "全部暂停" pauses all of a hero's packages. A
// hero is what the skin list shows for a package (the hero name file's
// entry); packages without one are never switched.
//
// Like pause and resume, each decides from the disk when it runs, and
// reports success only when the list, read back, says what the player
// chose.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "packages/package_ui.h"
#include "packages/skin_switch_text.h"

namespace skin_switch {

// The tray menu's texts.
inline constexpr std::string_view kMenuText = "切换皮肤";
inline constexpr std::string_view kPauseAllText = "全部暂停";
// Added to a success while the game runs: it reads the list at its start.
inline constexpr std::string_view kNextStart = "下次启动游戏时生效";
inline constexpr std::string_view kFailed = "切换皮肤失败！无法写入游戏的挂载列表ClientZips.txt，请先关闭游戏。";

enum class Result {
  kSwitched,
  kPackageMissing,  // the chosen archive is no longer in the Skins folder: nothing written
  kListFailed,      // the list could not be written, or read back it says otherwise
};

// The packages of the Skins folder with their heroes and mount states, read
// as the skin list reads them (one listing, one read of the hero name file,
// one load of the list).
std::vector<Package> ReadPackages(std::string_view game);

// The "切换皮肤" menu for the game folder: BuildMenu with heroes and file
// names in the order of the user's locale (CompareStringA), as the player
// reads them.
std::vector<MenuHero> Menu(std::string_view game);
// The same menu from packages already read (the skin list's rows).
std::vector<MenuHero> MenuOf(const std::vector<Package>& packages);

// Mounts `package` and pauses every other package of its hero in one
// mount_list::Edit; then reads the list back.
Result Switch(std::string_view game, std::string_view package);

// Pauses every package of `hero` in one write; then reads the list back.
Result PauseAll(std::string_view game, std::string_view hero);

// The tray's commands, on the operation worker: the change, then the list
// refreshed and the result in the status panel, or a box saying why not.
// `gameRunning`: the game runs now, so the success adds kNextStart.
void Choose(packages::PackageUi& ui, std::string_view package, bool gameRunning);
void ChoosePauseAll(packages::PackageUi& ui, std::string_view hero, bool gameRunning);

std::string SwitchedStatus(std::string_view package, bool gameRunning);
std::string PausedAllStatus(std::string_view hero, bool gameRunning);

}  // namespace skin_switch
