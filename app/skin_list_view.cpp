#include "app/skin_list_view.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <optional>

#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/settings.h"
#include "packages/pending_jobs.h"

namespace skin_list {
namespace {

struct ColumnSpec {
  const char* header;
  int width;
  int format;
};

constexpr ColumnSpec kColumns[] = {
    {"序号", 36, LVCFMT_LEFT},
    {"文件名", 160, LVCFMT_CENTER},
    {"英雄名", 160, LVCFMT_CENTER},
    {"状态", 50, LVCFMT_CENTER},
};

void SetCell(HWND list, int row, int column, const std::string& text) {
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

std::vector<Row> ReadRows(const std::string& gameFolder) {
  std::vector<Row> rows;
  for (std::string& name : game_paths::ListedPackages(gameFolder)) rows.push_back(Row{std::move(name), {}, {}});
  if (rows.empty()) return rows;

  // One read serves every row: the states shown then come from one version of
  // the list even while another program rewrites it. The list as the game
  // reads it: a read-only one shows what it holds.
  const std::optional<std::string> list = mount_list::Read(gameFolder);
  const mount_list::MountedLines mounted(list.value_or(std::string()));
  // The hero name file is read once, not once per row.
  ini::Snapshot heroes = settings::ReadSnapshot(settings::HeroNameFile());
  // How many mounted packages each recorded champion has.
  std::map<std::string, int> mountedPerHero;
  std::vector<std::string> recorded(rows.size());  // the champion recorded at import, if any
  for (size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    row.hero = settings::ReadFrom(heroes, row.fileName, settings::kKey, "未知");
    recorded[i] = settings::ReadFrom(heroes, row.fileName, settings::kKey);
    row.heroKnown = !recorded[i].empty();
    row.mounted = list && mounted.Contains(row.fileName);
    row.state = !list ? kListUnreadable : row.mounted ? kMounted : kNotMounted;
    if (row.state == kMounted && !recorded[i].empty()) ++mountedPerHero[recorded[i]];
  }
  // Two mounted packages of one champion fight over its files: which one
  // the game shows is luck, so both are marked.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].state == kMounted && !recorded[i].empty() && mountedPerHero[recorded[i]] > 1) {
      rows[i].state = kMountedInConflict;
    }
  }
  // What waits for the game to end shows above all.
  const std::vector<pending_jobs::Job> jobs = pending_jobs::List();
  if (!jobs.empty()) {
    for (Row& row : rows) {
      std::string_view pending = pending_jobs::StateOf(jobs, row.fileName);
      if (!pending.empty()) row.state = std::string(pending);
    }
  }
  return rows;
}

HWND Create(HWND parent) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "",
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                  LVS_SHOWSELALWAYS,
                              0, 0, kWidth, kHeight, parent, reinterpret_cast<HMENU>(kListId), instance, nullptr);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = kColumns[i].format;
    column.cx = kColumns[i].width;
    column.pszText = const_cast<char*>(kColumns[i].header);
    column.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  return list;
}

void Sort(std::vector<Row>& rows, SortMode mode) {
  if (mode == SortMode::kNone) return;
  std::stable_sort(rows.begin(), rows.end(), [mode](const Row& a, const Row& b) {
    int order = CompareStringA(LOCALE_USER_DEFAULT, 0, a.fileName.c_str(), -1, b.fileName.c_str(), -1);
    return order == (mode == SortMode::kAscending ? CSTR_LESS_THAN : CSTR_GREATER_THAN);
  });
}

namespace {

int IndexOf(const std::vector<Row>& rows, const std::string& fileName) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].fileName == fileName) return static_cast<int>(i);
  }
  return -1;
}

// Scrolls a freshly filled list (its view at the top) so that `row` is the
// first row in view, or as near as the list's length allows.
void ScrollToRow(HWND list, int row) {
  if (row <= 0) return;
  RECT r = {};
  r.left = LVIR_BOUNDS;
  if (!SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) return;
  // In report view the distance is in pixels, whole rows of them.
  SendMessageA(list, LVM_SCROLL, 0, static_cast<LPARAM>(row) * (r.bottom - r.top));
}

void Select(HWND list, int row) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, row);
}

}  // namespace

void Fill(HWND list, const std::vector<Row>& rows) {
  // What the player was looking at, by file name: rows move when packages
  // come and go or the order changes.
  int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  int selectedRow = SelectedRow(list);
  std::string selected = selectedRow != -1 ? CellText(list, selectedRow, kFileName) : std::string();
  int top = count > 0 ? TopRow(list) : 0;
  std::string topName = top < count ? CellText(list, top, kFileName) : std::string();

  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows.size()), 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string number = std::to_string(i + 1);
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = number.data();
    int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    SetCell(list, at, kFileName, rows[i].fileName);
    SetCell(list, at, kHero, rows[i].hero);
    SetCell(list, at, kState, rows[i].state);
  }

  // Scrolled with drawing back on: until then the control keeps the old
  // scroll range, which a longer list would outgrow.
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  if (!rows.empty()) {
    int newTop = topName.empty() ? -1 : IndexOf(rows, topName);
    if (newTop == -1) newTop = std::min(top, static_cast<int>(rows.size()) - 1);
    ScrollToRow(list, newTop);
    int newSelected = selected.empty() ? -1 : IndexOf(rows, selected);
    if (newSelected != -1) Select(list, newSelected);
  }
  InvalidateRect(list, nullptr, TRUE);
}

int SelectedRow(HWND list) {
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int TopRow(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0)); }

std::string CellText(HWND list, int row, int column) {
  char buffer[1024] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

}  // namespace skin_list
