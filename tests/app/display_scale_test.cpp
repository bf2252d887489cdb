// The real program at the display scales players use: 96, 120, 144 and 192
// DPI (Wine's LogPixels, read by each process at its start). The window's
// parts keep their 96-DPI proportions, the column widths the scaled widths,
// and the texts fit their controls. A move to a monitor of another DPI
// (WM_DPICHANGED) takes the suggested rectangle and rescales the columns,
// the player's own widths among them.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/game_folder_window.h"
#include "app/main_window.h"
#include "app/mount_check_window.h"
#include "app/skin_list_view.h"
#include "base/dpi_scale.h"
#include "tests/driver/program_driver.h"

namespace {

using driver::Program;
using driver::Sandbox;

// The column headers, and their widths at 96 DPI.
const char* const kHeaders[] = {"序号", "文件名", "英雄名", "状态"};
constexpr int kDesignColumns[] = {36, 160, 160, 50};

// The test reads another process's windows in physical pixels: as a
// DPI-unaware process it would see them mapped to 96 DPI.
void BecomeDpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  HMODULE user32 = GetModuleHandleA("user32.dll");
  auto set = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
  if (!set || !set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) SetProcessDPIAware();
}

// LogPixels of the session's prefix for the programs started while it
// lives; the value before is put back (or the value removed) at the end.
// The GUI tests run one at a time, so no other program starts meanwhile.
class ScopedLogPixels {
 public:
  explicit ScopedLogPixels(DWORD dpi) {
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = sizeof old_, type = 0;
    had_ = RegQueryValueExA(key_, "LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&old_), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD;
    set_ = RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
           ERROR_SUCCESS;
  }
  ~ScopedLogPixels() { Restore(); }
  bool set() const { return set_; }
  void Restore() {
    if (!key_) return;
    if (had_) {
      RegSetValueExA(key_, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
    } else {
      RegDeleteValueA(key_, "LogPixels");
    }
    RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false, set_ = false;
};

SIZE SizeOf(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

SIZE ClientSizeOf(HWND window) {
  RECT r = {};
  GetClientRect(window, &r);
  return SIZE{r.right, r.bottom};
}

// What one run of the program shows, in pixels.
struct Measured {
  SIZE client = {};
  SIZE list = {};
  SIZE picture = {};
  int columns[4] = {};
  int headerText[4] = {};  // the width of each header's text in the list's font
  int headerHeight = 0;
  int statusHeight = 0;
};

int ColumnWidth(HWND list, int column) {
  return static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

// LVM_GETSTRINGWIDTHA with the text placed in the program.
int StringWidth(const Program& program, HWND list, const std::string& text) {
  Program::RemoteBuffer remote(program.Process(), text.size() + 1);
  if (!remote.address() || !remote.Write(text.c_str(), text.size() + 1)) return -1;
  return static_cast<int>(SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(remote.address())));
}

Measured Measure(const Program& program) {
  Measured m;
  HWND main = program.MainWindow();
  HWND list = program.List();
  m.client = ClientSizeOf(main);
  m.list = SizeOf(list);
  m.picture = SizeOf(GetDlgItem(main, main_window::kEmptyPictureId));
  for (int i = 0; i < 4; ++i) {
    m.columns[i] = ColumnWidth(list, i);
    m.headerText[i] = StringWidth(program, list, kHeaders[i]);
  }
  m.headerHeight = SizeOf(reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0))).cy;
  m.statusHeight = SizeOf(FindWindowExA(main, nullptr, STATUSCLASSNAMEA, nullptr)).cy;
  return m;
}

// The header text fits its column with the skin's insets (4 and 3 pixels
// at 96 DPI) to spare.
void ExpectHeadersFit(const Measured& m, int dpi) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(m.headerText[i], 0) << kHeaders[i];
    EXPECT_LE(m.headerText[i] + dpi::Scale(7, dpi), m.columns[i]) << kHeaders[i] << " at " << dpi;
  }
}

// BCM_GETIDEALSIZE: the size the button needs for its text in its font.
SIZE IdealSize(const Program& program, HWND button) {
  SIZE ideal = {0, 0};
  Program::RemoteBuffer remote(program.Process(), sizeof ideal);
  if (!remote.address() || !remote.Write(&ideal, sizeof ideal)) return ideal;
  if (SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(remote.address()))) {
    remote.Read(&ideal, sizeof ideal);
  }
  return ideal;
}

class DisplayScaleTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { BecomeDpiAware(); }
  void SetUp() override {
    sandbox_.LayOutGame();
    sandbox_.ConfigureProgram();
  }

  Sandbox sandbox_;
};

TEST_F(DisplayScaleTest, EveryPartKeepsItsProportionsAndEveryTextFits) {
  const int dpis[] = {96, 120, 144, 192};
  Measured design;
  for (int dpi : dpis) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    Program program(sandbox_);
    {
      ScopedLogPixels logPixels(static_cast<DWORD>(dpi));
      ASSERT_TRUE(logPixels.set());
      ASSERT_TRUE(program.Start());
      ASSERT_TRUE(program.WaitReady());
      // The program has read its DPI; the prefix is back to what it was.
    }
    Measured m = Measure(program);
    if (dpi == 96) design = m;

    // The client area, the list and the empty-list picture: the 96-DPI
    // sizes scaled, within a pixel.
    EXPECT_NEAR(m.client.cx, dpi::Scale(design.client.cx, dpi), 1);
    EXPECT_NEAR(m.client.cy, dpi::Scale(design.client.cy, dpi), 1);
    EXPECT_NEAR(m.list.cx, dpi::Scale(skin_list::kWidth, dpi), 1);
    EXPECT_NEAR(m.list.cy, dpi::Scale(skin_list::kHeight, dpi), 1);
    EXPECT_NEAR(m.picture.cx, dpi::Scale(406, dpi), 1);
    EXPECT_NEAR(m.picture.cy, dpi::Scale(223, dpi), 1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(m.columns[i], dpi::Scale(kDesignColumns[i], dpi), 1) << kHeaders[i];
    // Fonts grow with the DPI: texts, the header and the status bar (their
    // heights follow the font's whole pixels, hence the wider margin).
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(m.headerText[i], dpi::Scale(design.headerText[i], dpi), dpi::Scale(2, dpi)) << kHeaders[i];
    }
    EXPECT_NEAR(m.headerHeight, dpi::Scale(design.headerHeight, dpi), dpi::Scale(2, dpi));
    EXPECT_NEAR(m.statusHeight, dpi::Scale(design.statusHeight, dpi), dpi::Scale(2, dpi));
    ExpectHeadersFit(m, dpi);
    std::printf("[ measured ] %d DPI: client %ldx%ld, list %ldx%ld, picture %ldx%ld, columns %d %d %d %d, "
                "header texts %d %d %d %d, header %d, status bar %d\n",
                dpi, m.client.cx, m.client.cy, m.list.cx, m.list.cy, m.picture.cx, m.picture.cy, m.columns[0],
                m.columns[1], m.columns[2], m.columns[3], m.headerText[0], m.headerText[1], m.headerText[2],
                m.headerText[3], m.headerHeight, m.statusHeight);

    // A dialog: the 检查挂载 window's buttons hold their texts.
    program.Command(cmd::kCheckMounts);
    HWND check = program.WaitDialog(mount_check_window::kTitle);
    ASSERT_NE(check, nullptr);
    for (int id : {mount_check_window::kFixId, mount_check_window::kDataPassId, mount_check_window::kCopyId,
                   static_cast<int>(IDCANCEL)}) {
      HWND button = GetDlgItem(check, id);
      ASSERT_NE(button, nullptr) << id;
      SIZE ideal = IdealSize(program, button), actual = ClientSizeOf(button);
      EXPECT_GT(ideal.cx, 0) << id;
      EXPECT_LE(ideal.cx, actual.cx) << id;
      EXPECT_LE(ideal.cy, actual.cy) << id;
    }
    EXPECT_NEAR(SizeOf(check).cx, dpi::Scale(560, dpi), 1);
    PostMessageA(check, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(driver::WaitFor([&] { return !IsWindow(check); }, 5000));
    program.Command(cmd::kExit);
    EXPECT_TRUE(program.WaitExit(10000));
  }
}

TEST_F(DisplayScaleTest, TheGameFolderWindowKeepsItsProportionsAndItsTextsFit) {
  sandbox_.WriteSetting("游戏路径", "");
  constexpr int kPicture1Id = 1004, kPicture2Id = 1005;  // the join-group pictures
  const int dpis[] = {96, 120, 144, 192};
  SIZE designClient = {};
  std::vector<SIZE> designIdeal;
  for (int dpi : dpis) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    Program program(sandbox_);
    HWND window = nullptr;
    {
      ScopedLogPixels logPixels(static_cast<DWORD>(dpi));
      ASSERT_TRUE(logPixels.set());
      ASSERT_TRUE(program.Start());
      window = program.WaitWindow(game_folder_window::kClassName, 10000);
      ASSERT_NE(window, nullptr);
    }
    SIZE client = ClientSizeOf(window);
    if (dpi == 96) designClient = client;
    EXPECT_NEAR(client.cx, dpi::Scale(designClient.cx, dpi), 1);
    EXPECT_NEAR(client.cy, dpi::Scale(designClient.cy, dpi), 1);
    int i = 0;
    for (int id : {game_folder_window::kManualButtonId, game_folder_window::kAutomaticButtonId}) {
      HWND button = GetDlgItem(window, id);
      ASSERT_NE(button, nullptr) << id;
      SIZE ideal = IdealSize(program, button), actual = ClientSizeOf(button);
      if (dpi == 96) designIdeal.push_back(ideal);
      EXPECT_NEAR(actual.cx, dpi::Scale(150, dpi), 1) << id;
      EXPECT_NEAR(actual.cy, dpi::Scale(25, dpi), 1) << id;
      // The text fits, in a font that grew with the DPI.
      EXPECT_GT(ideal.cx, 0) << id;
      EXPECT_LE(ideal.cx, actual.cx) << id;
      EXPECT_LE(ideal.cy, actual.cy) << id;
      EXPECT_GE(ideal.cx * 96 * 10, designIdeal[static_cast<size_t>(i)].cx * dpi * 8) << id;
      ++i;
    }
    for (int id : {kPicture1Id, kPicture2Id}) {
      SIZE picture = SizeOf(GetDlgItem(window, id));
      EXPECT_NEAR(picture.cx, dpi::Scale(90, dpi), 1) << id;
      EXPECT_NEAR(picture.cy, dpi::Scale(22, dpi), 1) << id;
    }
    // Closing it ends the program.
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(program.WaitExit(10000));
  }
}

TEST_F(DisplayScaleTest, AMoveToAnotherDpiTakesTheSuggestedRectangleAndRescalesTheColumns) {
  Program program(sandbox_);
  {
    ScopedLogPixels logPixels(96);
    ASSERT_TRUE(logPixels.set());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitReady());
  }
  HWND main = program.MainWindow();
  HWND list = program.List();
  const Measured before = Measure(program);
  // The player widened the file name column.
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(200, 0));
  ASSERT_EQ(ColumnWidth(list, 1), 200);

  struct Step {
    int from, to;
    RECT suggested;
  };
  const Step steps[] = {
      {96, 144, {100, 60, 100 + 640, 60 + 460}},
      {144, 192, {40, 30, 40 + 860, 30 + 610}},
      {192, 96, {300, 200, 300 + 430, 200 + 310}},
  };
  int columns[4] = {ColumnWidth(list, 0), 200, ColumnWidth(list, 2), ColumnWidth(list, 3)};
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.from << " -> " << step.to << " DPI");
    // The suggested rectangle lives in the program, where the window
    // procedure reads it.
    Program::RemoteBuffer remote(program.Process(), sizeof(RECT));
    ASSERT_TRUE(remote.Write(&step.suggested, sizeof(RECT)));
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(main, WM_DPICHANGED, MAKEWPARAM(step.to, step.to),
                                    reinterpret_cast<LPARAM>(remote.address()), SMTO_ABORTIFHUNG, 5000, &ignored));
    RECT now = {};
    GetWindowRect(main, &now);
    EXPECT_EQ(now.left, step.suggested.left);
    EXPECT_EQ(now.top, step.suggested.top);
    EXPECT_EQ(now.right, step.suggested.right);
    EXPECT_EQ(now.bottom, step.suggested.bottom);

    Measured m = Measure(program);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(m.columns[i], dpi::Rescale(columns[i], step.from, step.to), 1) << kHeaders[i];
      columns[i] = m.columns[i];
    }
    EXPECT_NEAR(m.columns[1], dpi::Scale(200, step.to), 1);
    EXPECT_NEAR(m.list.cx, dpi::Scale(skin_list::kWidth, step.to), 1);
    EXPECT_NEAR(m.list.cy, dpi::Scale(skin_list::kHeight, step.to), 1);
    EXPECT_NEAR(m.picture.cx, dpi::Scale(406, step.to), 1);
    EXPECT_NEAR(m.picture.cy, dpi::Scale(223, step.to), 1);
    // The fonts follow: header texts and the status bar.
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(m.headerText[i], dpi::Scale(before.headerText[i], step.to), dpi::Scale(2, step.to)) << kHeaders[i];
    }
    EXPECT_NEAR(m.statusHeight, dpi::Scale(before.statusHeight, step.to), dpi::Scale(2, step.to));
    ExpectHeadersFit(m, step.to);
  }
  program.Command(cmd::kExit);
  EXPECT_TRUE(program.WaitExit(10000));
}

TEST_F(DisplayScaleTest, ADialogFollowsAMoveToAnotherDpi) {
  Program program(sandbox_);
  {
    ScopedLogPixels logPixels(96);
    ASSERT_TRUE(logPixels.set());
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitReady());
  }
  program.Command(cmd::kCheckMounts);
  HWND check = program.WaitDialog(mount_check_window::kTitle);
  ASSERT_NE(check, nullptr);
  const int buttons[] = {mount_check_window::kFixId, mount_check_window::kDataPassId, mount_check_window::kCopyId,
                         IDCANCEL};
  std::vector<RECT> before;
  std::vector<SIZE> idealBefore;
  for (int id : buttons) {
    idealBefore.push_back(IdealSize(program, GetDlgItem(check, id)));
    RECT r = {};
    GetWindowRect(GetDlgItem(check, id), &r);
    MapWindowPoints(nullptr, check, reinterpret_cast<POINT*>(&r), 2);
    before.push_back(r);
  }
  const RECT suggested = {50, 40, 50 + 1120, 40 + 840};
  Program::RemoteBuffer remote(program.Process(), sizeof suggested);
  ASSERT_TRUE(remote.Write(&suggested, sizeof suggested));
  DWORD_PTR ignored = 0;
  ASSERT_TRUE(SendMessageTimeoutA(check, WM_DPICHANGED, MAKEWPARAM(192, 192),
                                  reinterpret_cast<LPARAM>(remote.address()), SMTO_ABORTIFHUNG, 5000, &ignored));
  RECT now = {};
  GetWindowRect(check, &now);
  EXPECT_EQ(now.left, suggested.left);
  EXPECT_EQ(now.top, suggested.top);
  EXPECT_EQ(now.right - now.left, 1120);
  EXPECT_EQ(now.bottom - now.top, 840);
  for (size_t i = 0; i < before.size(); ++i) {
    HWND button = GetDlgItem(check, buttons[i]);
    RECT r = {};
    GetWindowRect(button, &r);
    MapWindowPoints(nullptr, check, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_NEAR(r.left, 2 * before[i].left, 1) << buttons[i];
    EXPECT_NEAR(r.top, 2 * before[i].top, 1) << buttons[i];
    EXPECT_NEAR(r.right - r.left, 2 * (before[i].right - before[i].left), 1) << buttons[i];
    EXPECT_NEAR(r.bottom - r.top, 2 * (before[i].bottom - before[i].top), 1) << buttons[i];
    // The font grew with them: the text needs about twice the room and
    // still fits.
    SIZE ideal = IdealSize(program, button), actual = ClientSizeOf(button);
    EXPECT_LE(ideal.cx, actual.cx) << buttons[i];
    EXPECT_GE(ideal.cx * 10, idealBefore[i].cx * 15) << buttons[i];
  }
  PostMessageA(check, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(driver::WaitFor([&] { return !IsWindow(check); }, 5000));
  program.Command(cmd::kExit);
  EXPECT_TRUE(program.WaitExit(10000));
}

}  // namespace
