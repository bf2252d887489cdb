#include "app/skin_list_view.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "app/picture_hover.h"
#include "base/dpi.h"
#include "base/game_paths.h"
#include "packages/game_changes.h"
#include "base/mount_list.h"
#include "base/settings.h"
#include "packages/content_conflicts.h"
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

// The rows each list shows, by list. Only the interface thread fills and
// asks; an entry of a list that is gone is dropped at the next Fill.
std::unordered_map<HWND, std::vector<Row>>& Shown() {
  static std::unordered_map<HWND, std::vector<Row>> shown;
  return shown;
}

std::string CellOf(const std::vector<Row>& rows, int row, int column) {
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return {};
  switch (column) {
    case kNumber:
      return std::to_string(row + 1);
    case kFileName:
      return rows[static_cast<size_t>(row)].fileName;
    case kHero:
      return rows[static_cast<size_t>(row)].hero;
    case kState:
      return rows[static_cast<size_t>(row)].state;
    default:
      return {};
  }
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
  // Two mounted packages of one champion, or two that replace the same
  // file of the game with different bytes, fight over it: which one the
  // game shows is luck, so both are marked. The file-level pairs are what
  // the operation worker last worked out; no archive is opened here.
  const std::shared_ptr<const content_conflicts::Marks> marks = content_conflicts::Current();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].state != kMounted) continue;
    bool sameHero = !recorded[i].empty() && mountedPerHero[recorded[i]] > 1;
    if (sameHero || (marks && marks->InConflict(rows[i].fileName, mounted))) rows[i].state = kMountedInConflict;
  }
  // A package whose game files an update changed says so, until its file
  // is another one or the player resumes it.
  if (list) {
    for (const update_marks::Mark& mark : game_changes::CurrentMarks(gameFolder)) {
      for (Row& row : rows) {
        if (_stricmp(row.fileName.c_str(), mark.package.c_str()) != 0) continue;
        row.state = row.mounted ? game_changes::kMountedUpdated : game_changes::kNotMountedUpdated;
      }
    }
  }
  // What waits for the game to end shows above all.
  const std::vector<pending_jobs::Job> jobs = pending_jobs::List();
  if (!jobs.empty()) {
    for (Row& row : rows) {
      std::string_view pending = pending_jobs::StateOf(jobs, gameFolder, row.fileName);
      if (!pending.empty()) row.state = std::string(pending);
    }
  }
  return rows;
}

HWND Create(HWND parent, int dpi) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "",
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                  LVS_SHOWSELALWAYS | LVS_OWNERDATA,
                              0, 0, dpi::Scale(kWidth, dpi), dpi::Scale(kHeight, dpi), parent,
                              reinterpret_cast<HMENU>(kListId), instance, nullptr);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = kColumns[i].format;
    column.cx = dpi::Scale(kColumns[i].width, dpi);
    column.pszText = const_cast<char*>(kColumns[i].header);
    column.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  // A row's picture when the mouse rests on it.
  picture_hover::Attach(list);
  return list;
}

void RescaleColumns(HWND list, int from, int to) {
  if (from == to) return;
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  int count = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int i = 0; i < count; ++i) {
    int width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
    SendMessageA(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), MAKELPARAM(dpi::Rescale(width, from, to), 0));
  }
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

// Scrolls the list so that `row` is the first row in view, or as near as
// the list's length allows.
void ScrollToRow(HWND list, int row) {
  int by = row - TopRow(list);
  if (by == 0) return;
  RECT r = {};
  r.left = LVIR_BOUNDS;
  if (!SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) return;
  // In report view the distance is in pixels, whole rows of them.
  SendMessageA(list, LVM_SCROLL, 0, static_cast<LPARAM>(by) * (r.bottom - r.top));
}

void SetSelection(HWND list, int row, bool selected) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  if (selected) SendMessageA(list, LVM_SETSELECTIONMARK, 0, row);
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

  for (auto at = Shown().begin(); at != Shown().end();) {
    at = IsWindow(at->first) || at->first == list ? std::next(at) : Shown().erase(at);
  }
  Shown()[list] = rows;
  // A virtual list keeps the selection by row number: the row selected
  // before may hold another package now. Cleared row by row: clearing all
  // rows at once (-1) walks every row, each with its notification.
  if (selectedRow != -1) SetSelection(list, selectedRow, false);
  int focused = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (focused != -1) SetSelection(list, focused, false);
  // The new count without drawing (a list that grows from none to many rows
  // otherwise draws its new scroll bar and rows at once, and again below);
  // drawing back on, it works out its scroll range, which the scroll to the
  // row kept in view needs.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows.size()), LVSICF_NOSCROLL);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  if (!rows.empty()) {
    int newTop = topName.empty() ? -1 : IndexOf(rows, topName);
    if (newTop == -1) newTop = std::min(top, static_cast<int>(rows.size()) - 1);
    ScrollToRow(list, newTop);
    int newSelected = selected.empty() ? -1 : IndexOf(rows, selected);
    if (newSelected != -1) SetSelection(list, newSelected, true);
  }
  InvalidateRect(list, nullptr, TRUE);
}

bool AnswerDisplayInfo(const NMHDR& header) {
  if (header.code != LVN_GETDISPINFOA && header.code != LVN_GETDISPINFOW) return false;
  auto found = Shown().find(header.hwndFrom);
  if (found == Shown().end()) return false;
  // The list reads the answer from the notification it sent.
  if (header.code == LVN_GETDISPINFOA) {
    LVITEMA& item = const_cast<NMLVDISPINFOA&>(reinterpret_cast<const NMLVDISPINFOA&>(header)).item;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
      std::string text = CellOf(found->second, item.iItem, item.iSubItem);
      lstrcpynA(item.pszText, text.c_str(), item.cchTextMax);
    }
  } else {
    LVITEMW& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
      std::string text = CellOf(found->second, item.iItem, item.iSubItem);
      int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, item.pszText, item.cchTextMax);
      if (n == 0) item.pszText[0] = L'\0';
      item.pszText[item.cchTextMax - 1] = L'\0';
    }
  }
  return true;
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
