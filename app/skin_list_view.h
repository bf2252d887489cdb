// The skin list: one row per package in the Skins folder
// with its number, file name, hero and mount state.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace skin_list {

inline constexpr int kListId = 200;
inline constexpr int kWidth = 406;
inline constexpr int kHeight = 226;
inline constexpr int kWideWidth = 423;       // with 17 rows or more
inline constexpr int kWindowWidth = 422;     // main window, up to 16 rows
inline constexpr int kWideWindowWidth = 439; // main window, 17 rows or more
inline constexpr int kRowsBeforeScrolling = 16;

enum Column { kNumber = 0, kFileName = 1, kHero = 2, kState = 3 };

enum class SortMode { kNone = 0, kAscending = 1, kDescending = 2 };

struct Row {
  std::string fileName;
  std::string hero;
  std::string state;  // "挂载" or "未挂载"
};

// What the list shows for the game folder, read from disk: the Skins folder's
// *.zip files in the order the file system lists them (folders skipped), the
// hero of each from the hero name file ("未知" without an entry) and its
// mount state from one load of the mount list.
std::vector<Row> ReadRows(const std::string& gameFolder);

HWND Create(HWND parent);
// Replaces every row; in the sorted modes the control places the rows.
void Fill(HWND list, const std::vector<Row>& rows);
void SetSortMode(HWND list, SortMode mode);

// -1 when no row is selected.
int SelectedRow(HWND list);
std::string CellText(HWND list, int row, int column);

}  // namespace skin_list
