// The skin list: one row per package in the Skins folder
// with its number, file name, hero and mount state.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace skin_list {

// Sizes at 96 DPI; the window scales them to its DPI (base/dpi.h).
inline constexpr int kListId = 200;
inline constexpr int kWidth = 406;
inline constexpr int kHeight = 226;
inline constexpr int kWideWidth = 423;       // with 17 rows or more
inline constexpr int kWindowWidth = 422;     // main window, up to 16 rows
inline constexpr int kWideWindowWidth = 439; // main window, 17 rows or more
inline constexpr int kRowsBeforeScrolling = 16;

enum Column { kNumber = 0, kFileName = 1, kHero = 2, kState = 3 };

enum class SortMode { kNone = 0, kAscending = 1, kDescending = 2 };

// The state column.
inline constexpr char kMounted[] = "挂载";
inline constexpr char kNotMounted[] = "未挂载";
// Mounted, and another mounted package has the same recorded champion.
inline constexpr char kMountedInConflict[] = "挂载(冲突)";
// The mount list exists but cannot be read (held by another program without
// sharing): what is mounted is not known, and no row claims either.
inline constexpr char kListUnreadable[] = "无法读取";

struct Row {
  std::string fileName;
  std::string hero;
  // kMounted, kNotMounted, kMountedInConflict, kListUnreadable, a package an
  // update touched (game_changes::kMountedUpdated, kNotMountedUpdated), or a
  // job kept for after the game.
  std::string state;
  bool heroKnown = false;  // the hero name file has an entry (hero is not "未知")
  bool mounted = false;    // the list names it
};

// What the list shows for the game folder, read from disk: the Skins folder's
// *.zip files in the order the file system lists them (folders skipped), the
// hero of each from the hero name file ("未知" without an entry) and its
// mount state from one load of the mount list; a package with a job kept
// for after the game shows that job instead ("待删除", "待移至DATA").
std::vector<Row> ReadRows(const std::string& gameFolder);

// Puts the rows in the order of the sort mode: by file name as the player
// reads it (the user's locale, so Chinese names go by their reading), up or
// down; kNone keeps the order of the file system. Names the locale counts
// as equal keep the file system's order.
void Sort(std::vector<Row>& rows, SortMode mode);

// A virtual list (LVS_OWNERDATA): it keeps no texts of its own and asks its
// parent for the cells it draws or is asked for, so that filling it is one
// message however many packages there are. Every message to a skinned
// control costs a look-up of the theme engine's (a server round trip under
// Wine), and a list filled row by row took most of the start of a program
// with many packages. The parent passes the list's WM_NOTIFY to
// AnswerDisplayInfo. Its size and column widths are scaled to `dpi`.
HWND Create(HWND parent, int dpi);
// The window's DPI changed from `from` to `to`: every column keeps its share,
// including widths the player dragged.
void RescaleColumns(HWND list, int from, int to);
// Replaces every row with `rows`, in their order, numbered 1..n from the
// top. The package that was selected stays selected (found by file name)
// and the package that was at the top of the view stays there (or, when it
// is gone, the same row does), so a refresh neither moves the view nor
// drops the player's choice.
void Fill(HWND list, const std::vector<Row>& rows);
// The text of a cell the list asks for (LVN_GETDISPINFOA or W); true when
// `header` was such a request of a list made by Create.
bool AnswerDisplayInfo(const NMHDR& header);

// -1 when no row is selected.
int SelectedRow(HWND list);
// The first row in view.
int TopRow(HWND list);
std::string CellText(HWND list, int row, int column);

}  // namespace skin_list
