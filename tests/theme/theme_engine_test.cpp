// The skin engine mapped from memory and attached to real windows: the
// colours on screen come from the skin description, windows created later
// and a worker thread's message box are drawn too, and releasing the engine
// gives every window its own procedure back.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "theme/call_restoring_stack.h"
#include "theme/in_memory_library.h"

namespace {

// Colours chosen to differ from anything the system draws.
const char kSkin[] =
    "; test skin\r\n"
    "MUMIAN-SKIN 1\r\n"
    "window = #203040\r\n"
    "status = #405060\r\n"
    "button = #607080\r\n"
    "list = #8090A0\r\n"
    "header = #A0B0C0\r\n";
constexpr COLORREF kWindow = RGB(0x20, 0x30, 0x40);
constexpr COLORREF kStatus = RGB(0x40, 0x50, 0x60);
constexpr COLORREF kButton = RGB(0x60, 0x70, 0x80);
constexpr COLORREF kList = RGB(0x80, 0x90, 0xA0);
constexpr COLORREF kHeader = RGB(0xA0, 0xB0, 0xC0);

std::vector<uint8_t> EngineImage() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  folder = folder.substr(0, folder.find_last_of('\\'));
  std::ifstream in(folder + "\\theme_engine.dll", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    Sleep(10);
  } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

COLORREF PixelAt(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

HWND CreateFrame(const char* title) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "SkinEngineTestFrame";
  RegisterClassExA(&wc);
  HWND frame = CreateWindowExA(0, wc.lpszClassName, title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40,
                               40, 420, 300, nullptr, nullptr, wc.hInstance, nullptr);
  CreateWindowExA(0, STATUSCLASSNAMEA, "状态", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, nullptr, wc.hInstance,
                  nullptr);
  CreateWindowExA(0, "BUTTON", "确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 300, 20, 90, 30, frame,
                  reinterpret_cast<HMENU>(1), wc.hInstance, nullptr);
  HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 70, 380,
                              150, frame, reinterpret_cast<HMENU>(2), wc.hInstance, nullptr);
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 200;
  column.pszText = const_cast<char*>("名称");
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  return frame;
}

// Client-area probes: empty background, the status bar's right end, the
// button's left edge area, the list's empty area, the header's right part.
struct Probe {
  COLORREF window, status, button, list, header;
};

Probe Look(HWND frame) {
  RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(200);
  HWND status = FindWindowExA(frame, nullptr, STATUSCLASSNAMEA, nullptr);
  HWND button = GetDlgItem(frame, 1);
  HWND list = GetDlgItem(frame, 2);
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  RECT r;
  GetClientRect(status, &r);
  Probe p;
  p.window = PixelAt(frame, 20, 20);
  p.status = PixelAt(status, r.right - 30, r.bottom / 2);
  p.button = PixelAt(button, 8, 15);
  GetClientRect(list, &r);
  p.list = PixelAt(list, r.right - 20, r.bottom - 20);
  GetClientRect(header, &r);
  p.header = PixelAt(header, r.right - 20, r.bottom / 2);
  return p;
}

// A named CALLBACK: a lambda converts to a cdecl pointer, which 32-bit
// EnumWindows cannot take.
BOOL CALLBACK FindVisibleDialog(HWND hwnd, LPARAM lParam) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  char cls[16] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  if (pid == GetCurrentProcessId() && std::string(cls) == "#32770" && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(lParam) = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND FindProcessDialog() {
  HWND found = nullptr;
  EnumWindows(FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

DWORD WINAPI ShowBox(LPVOID) {
  MessageBoxA(nullptr, "来自工作线程的消息", "信息：", MB_OK | MB_TASKMODAL);
  return 0;
}

TEST(SkinEngineTest, DrawsWindowsFromTheDescriptionAndGivesThemBackOnRelease) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  std::vector<uint8_t> image = EngineImage();
  theme::InMemoryLibrary engine;
  ASSERT_TRUE(engine.Load(image.data(), image.size()));

  HWND before = CreateFrame("before");
  Pump(300);
  Probe system = Look(before);
  EXPECT_NE(system.window, kWindow);
  EXPECT_NE(system.status, kStatus);

  const uintptr_t arguments[10] = {reinterpret_cast<uintptr_t>(kSkin), sizeof kSkin - 1, 0, 360, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(theme::CallRestoringStack(engine.ExportAddress("SkinH_AttachRes"), arguments, 10), 1u);

  // Windows that existed at the attachment and windows created afterwards.
  HWND after = CreateFrame("after");
  Pump(300);
  for (HWND frame : {before, after}) {
    Probe p = Look(frame);
    EXPECT_EQ(p.window, kWindow);
    EXPECT_EQ(p.status, kStatus);
    EXPECT_EQ(p.button, kButton);
    EXPECT_EQ(p.list, kList);
    EXPECT_EQ(p.header, kHeader);
  }

  // A message box of another thread.
  HANDLE worker = CreateThread(nullptr, 0, ShowBox, nullptr, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  HWND box = nullptr;
  for (int i = 0; i < 300 && !box; ++i) {
    Pump(10);
    box = FindProcessDialog();
  }
  ASSERT_NE(box, nullptr);
  Pump(500);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Pump(300);
  EXPECT_EQ(PixelAt(box, 3, 3), kWindow);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  while (MsgWaitForMultipleObjects(1, &worker, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) Pump(10);
  CloseHandle(worker);

  // Released while windows are still open: they draw as before and can be destroyed.
  EXPECT_TRUE(engine.Unload());
  Probe restored = Look(after);
  EXPECT_EQ(restored.status, system.status);
  DestroyWindow(before);
  DestroyWindow(after);
  Pump(100);
}

}  // namespace
