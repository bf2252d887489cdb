#include "app/skin_list_view.h"

#include <commctrl.h>

#include "base/game_paths.h"
#include "base/mount_list.h"
#include "base/settings.h"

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

  // One load serves every row: the states shown then come from one version of
  // the list even while another program rewrites it.
  std::string mountList = mount_list::Load(gameFolder);
  // The hero name file is read once, not once per row.
  ini::Snapshot heroes = settings::ReadSnapshot(settings::HeroNameFile());
  for (Row& row : rows) {
    row.hero = settings::ReadFrom(heroes, row.fileName, settings::kKey, "未知");
    row.state = mount_list::IsMounted(mountList, row.fileName) ? "挂载" : "未挂载";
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

void Fill(HWND list, const std::vector<Row>& rows) {
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows.size()), 0);
  bool sorted = GetWindowLongPtrA(list, GWL_STYLE) & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
  for (size_t i = 0; i < rows.size(); ++i) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<char*>("");
    item.lParam = static_cast<LPARAM>(i);
    int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (!sorted) {
      SetCell(list, at, kFileName, rows[i].fileName);
      SetCell(list, at, kHero, rows[i].hero);
      SetCell(list, at, kState, rows[i].state);
    }
  }
  int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  // Every row went in with an empty number; a sorted list placed each one
  // itself, so its cells are filled where it landed.
  for (int i = 0; sorted && i < count; ++i) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    const Row& row = rows[static_cast<size_t>(item.lParam)];
    SetCell(list, i, kFileName, row.fileName);
    SetCell(list, i, kHero, row.hero);
    SetCell(list, i, kState, row.state);
  }
  for (int i = 0; i < count; ++i) SetCell(list, i, kNumber, std::to_string(i + 1));
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void SetSortMode(HWND list, SortMode mode) {
  LONG_PTR style = GetWindowLongPtrA(list, GWL_STYLE) & ~static_cast<LONG_PTR>(LVS_SORTASCENDING | LVS_SORTDESCENDING);
  if (mode == SortMode::kAscending) style |= LVS_SORTASCENDING;
  if (mode == SortMode::kDescending) style |= LVS_SORTDESCENDING;
  SetWindowLongPtrA(list, GWL_STYLE, style);
}

int SelectedRow(HWND list) {
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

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
