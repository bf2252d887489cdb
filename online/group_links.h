// The two chat-group links: a label "①群:\r\n\r\n②群:" and beside it two
// join-group pictures, each opening its group's join page when the left
// button is released over it. Used by the About window and the game-folder
// window.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace group_links {

inline constexpr int kPictureWidth = 90;
inline constexpr int kPictureHeight = 22;
inline constexpr char kLabelText[] = "①群:\r\n\r\n②群:";

// Hands `address` to the shell's "open" (the user's browser); nothing is
// reported when it fails. An empty address is skipped.
void OpenLink(std::string_view address);

// A picture control showing the join-group picture at x,y (90 × 22; pixels
// at 96 DPI, scaled to the parent's DPI) that opens `address` on every
// left-button release. The picture follows the control's size. The control owns its
// bitmap and its copy of the address.
HWND CreateLinkPicture(HWND parent, int id, int x, int y, std::string_view address);

struct Placement {
  int labelX, labelY;    // the label, 32 × 40
  int picture1X, picture1Y;
  int picture2X, picture2Y;
};
inline constexpr Placement kAboutPlacement{75, 28, 107, 23, 107, 48};
inline constexpr Placement kGameFolderPlacement{38, 104, 69, 99, 69, 123};

struct Ids {
  int label, picture1, picture2;
};

// The label and both pictures, with the group links of the deployment
// settings. The label is a plain STATIC; a parent that wants it drawn
// transparently answers WM_CTLCOLORSTATIC for it.
void AddGroupLinks(HWND parent, const Placement& place, const Ids& ids);

}  // namespace group_links
