#include "desktop/folder_browser.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "base/file_system.h"
#include "base/folder_ops.h"

namespace folder_browser {
namespace {

constexpr UINT_PTR kSubclassId = 1;

struct Session {
  std::string typed;  // an existing folder typed as a full path, read when OK was pressed
};

std::string EditText(HWND dialog) {
  HWND edit = FindWindowExA(dialog, nullptr, "Edit", nullptr);
  if (!edit) return {};
  // A typed path may be of any length.
  std::string value(static_cast<size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
  value.resize(static_cast<size_t>(GetWindowTextA(edit, value.data(), static_cast<int>(value.size()))));
  size_t begin = value.find_first_not_of(" \t");
  size_t end = value.find_last_not_of(" \t");
  return begin == std::string::npos ? std::string() : value.substr(begin, end - begin + 1);
}

LRESULT CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    std::string path = EditText(dialog);
    if (!path.empty() && !PathIsRelativeA(path.c_str()) && folder_ops::IsFolder(path)) {
      reinterpret_cast<Session*>(data)->typed = path;
    }
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(dialog, DialogProc, kSubclassId);
  }
  return DefSubclassProc(dialog, message, wParam, lParam);
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) SetWindowSubclass(dialog, DialogProc, kSubclassId, static_cast<DWORD_PTR>(data));
  return 0;
}

}  // namespace

std::string Choose(HWND owner, std::string_view prompt) {
  Session session;
  std::string title(prompt);
  char display[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.lpszTitle = title.c_str();
  // The edit box exists in the new dialog style only (Wine).
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(&session);
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  if (!chosen) return {};
  // The wide form with a long buffer: a chosen folder deeper than MAX_PATH
  // comes back whole.
  std::wstring path(32768, L'\0');
  std::string folder;
  if (SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT)) {
    folder = files::Narrow(path.c_str());
  }
  CoTaskMemFree(chosen);
  return session.typed.empty() ? folder : session.typed;
}

}  // namespace folder_browser
