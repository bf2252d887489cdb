// End-to-end test driver: lays out a program folder and a game folder, starts
// the real program there, drives it the way a user would (menu commands,
// keys) and reads back what it shows (caption, size, status bar, message
// boxes) and what it left on disk.
//
// Windows of the program are found through its process id. Menus of another
// process cannot be read under Wine, so check marks are asked of the program
// with its kTestQueryMenuCheck message.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"

namespace driver {

// The 30 lines of an untouched game's mount list, CR LF after each but the last.
extern const std::string_view kDefaultMountList;

// --- layout ----------------------------------------------------------------
// A fresh program folder and game folder for one test, under C:\mumian-e2e
// (outside the temporary folder, which the program refuses to run from).
// Both names hold Chinese characters and a space. Removed on destruction.
class Sandbox {
 public:
  // `parent`: where the sandbox goes; a test of the temporary-folder check
  // passes the temporary folder.
  // `programFolderName`: the program folder's name below the sandbox (may
  // hold further folders).
  explicit Sandbox(std::string_view parent = "C:\\mumian-e2e", std::string_view programFolderName = kProgramFolderName);
  static constexpr std::string_view kProgramFolderName = "木棉皮肤挂载器 程序";
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& Root() const { return root_; }
  const std::string& ProgramFolder() const { return programFolder_; }
  const std::string& GameFolder() const { return gameFolder_; }
  std::string ProgramPath(std::string_view relative) const;
  std::string GamePath(std::string_view relative) const;
  std::string MountListPath() const { return GamePath("Game\\ClientZips.txt"); }
  std::string SettingsPath() const { return ProgramPath("Config\\配置.ini"); }
  std::string HeroNamePath() const { return ProgramPath("Config\\英雄名.ini"); }

  // Launcher, Game\ClientZips.txt, Game\Skins, Game\DATA\Characters\<heroes>.
  void LayOutGame(std::string_view mountList = kDefaultMountList);
  // Config\配置.ini pointing at the game folder, with this version seen.
  void ConfigureProgram();
  // Section of Config\配置.ini, key "值".
  void WriteSetting(std::string_view section, std::string_view value) const;
  std::string ReadSetting(std::string_view section) const;
  // A file in Game\Skins with the given bytes.
  void AddPackageFile(std::string_view name, std::string_view bytes = "PK\x05\x06") const;
  // Takes a package out of Game\Skins as the player's file manager does:
  // its name is gone at once, even while the program has the file open (it
  // reads packages on its worker, and lets others delete them meanwhile).
  // Windows' own deletes drop the name at once; Wine's DeleteFile of a file
  // another process holds leaves the name listed until that process closes
  // it, so the file is moved out of the folder before it is deleted.
  bool RemovePackageFile(std::string_view name) const;

 private:
  std::string root_, programFolder_, gameFolder_;
};

// Makes the shell's "open" of .txt files and of http/https addresses run the
// recorder instead of a viewer; each open appends its target as one line to
// the log. Restores the associations on destruction.
class ShellRecorder {
 public:
  explicit ShellRecorder(std::string logPath);
  ~ShellRecorder();
  std::vector<std::string> Opened() const;
  // Waits until at least `count` opens are logged.
  bool WaitOpened(size_t count, DWORD ms = 5000) const;

 private:
  std::string log_;
};

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;
  bool hasOk = false, hasCancel = false, hasYes = false, hasNo = false;
  bool errorIcon = false, questionIcon = false, warningIcon = false, infoIcon = false;
};

// --- the program -------------------------------------------------------------
class Program {
 public:
  explicit Program(const Sandbox& sandbox);  // copies the program into its folder
  // Runs the program file `exe` where it is (a folder the test cannot write).
  Program(const Sandbox& sandbox, std::string exe);
  ~Program();                                // ends the process if still running
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Start();
  // Starts it with `arguments` after its quoted name.
  bool StartWith(std::string_view arguments);
  bool WaitMainWindow(DWORD ms = 10000);
  // Main window found and enabled (the startup worker has finished).
  bool WaitReady(DWORD ms = 10000);
  bool WaitExit(DWORD ms, DWORD* exitCode = nullptr);
  // The exit code once the process has ended within `ms`; nothing if it
  // is still running.
  std::optional<DWORD> ExitCodeWithin(DWORD ms);
  void Kill();
  bool Running() const;
  DWORD ProcessId() const { return pid_; }
  HANDLE Process() const { return process_; }

  HWND MainWindow() const { return main_; }
  std::string Caption() const;
  SIZE WindowSize() const;
  bool Visible() const;
  bool Enabled() const;
  bool Zoomed() const;
  void Command(int id) const;  // as if the menu item had been chosen
  bool MenuChecked(int id) const;
  void PostToMain(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // Waits until the window has handled every message posted to it before
  // this call (and what those handlers posted before they returned); false
  // when it did not within `ms` (a modal box of its own handles messages
  // too, so a box opened meanwhile does not hold this up).
  bool Sync(DWORD ms = 10000) const;
  std::string StatusText() const;

  // The skin list.
  HWND List() const;
  int ListRowCount() const;
  std::string ListCell(int row, int column) const;
  std::vector<std::vector<std::string>> ListRows() const;
  bool SelectRow(int row) const;  // -1 clears the selection
  // The row that shows the package `name`, or -1.
  int RowOf(std::string_view name) const;
  // Waits until the package's row shows `state` in the state column.
  bool WaitRowState(std::string_view name, std::string_view state, DWORD ms = 15000) const;
  int SelectedRow() const;        // -1 without a selection
  int TopRow() const;             // the first row in view
  void ScrollListTo(int row) const;  // brings the row into view
  SIZE ListSize() const;
  bool EmptyPictureVisible() const;
  void KeyDownOnList(WORD virtualKey) const;
  // On the given row, or below the last row with -1 (empty space).
  void RightClickList(int row = -1) const;
  // The list's client point near the left of a row, in the middle of its height.
  POINT ListRowPoint(int row) const;
  // Moves the mouse to the list's client point `at`, as the player would:
  // the cursor goes there, and the list hears the move.
  void MouseOverList(POINT at) const;
  // Moves the mouse away from the program's windows.
  void MouseAway() const;
  void DoubleClickList(int row) const;

  // Popup menus (class #32768) of the process: the context menu, the tray menu.
  HWND WaitPopupMenu(DWORD ms = 3000) const;
  bool PopupMenuOpen() const;
  void CloseMenus() const;

  // Tray icon: what the shell would send for a mouse message over the icon,
  // and whether the shell still holds an icon for the window.
  void TrayMouse(UINT mouseMessage) const;
  bool TrayIconPresent() const;

  // Other top-level windows of the process, by class or title.
  HWND WaitWindow(const char* className, DWORD ms = 5000) const;
  // A dialog of the process with this caption, once it is shown: a dialog
  // that builds its controls in WM_INITDIALOG has its caption before its
  // buttons, and only becomes visible when they are all there.
  HWND WaitDialog(const char* caption, DWORD ms = 5000) const;
  // The text of the visible balloon tip (tooltip window) of the process.
  std::string BalloonText() const;
  bool WaitBalloon(std::string_view text, DWORD ms = 5000) const;

  // After the program restarted itself: waits for this process to end with
  // code 0 and takes over the new copy once its main window or game-folder
  // window is up.
  bool FollowRestart(DWORD ms = 15000);

  // Top-level dialog windows (class #32770) of the process.
  std::vector<HWND> MessageBoxes() const;
  std::optional<MessageBoxInfo> WaitMessageBox(DWORD ms = 5000) const;
  // What one dialog of the program shows, read as WaitMessageBox reads it.
  MessageBoxInfo ReadMessageBox(HWND box) const;
  bool Press(HWND box, int buttonId) const;

  // Reads or writes memory of the program through a buffer placed in it.
  class RemoteBuffer {
   public:
    RemoteBuffer(HANDLE process, size_t size);
    ~RemoteBuffer();
    void* address() const { return address_; }
    bool Write(const void* data, size_t size, size_t offset = 0) const;
    bool Read(void* data, size_t size, size_t offset = 0) const;

   private:
    HANDLE process_;
    void* address_;
  };

 private:
  const Sandbox& sandbox_;
  std::string exe_;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  HWND main_ = nullptr;
};

// Pushes a push button of `window`: the BN_CLICKED notification its click
// ends in. BM_CLICK fakes a press under mouse capture, and Wine drops that
// press now and then when the window's activation arrives in between.
bool Click(HWND window, int buttonId);

// The Recycle Bin as Wine keeps it: the desktop's trash folder of the user
// (XDG_DATA_HOME's Trash, which the test session points into the build
// tree, or the Linux home's .local\share\Trash), made when missing as a
// desktop has it. Its "files" folder holds what was deleted into it.
std::string RecycleBinFolder();

// The program's copies running in this session, by the windows they show.
std::vector<DWORD> RunningProgramIds();

// Polls `ready` every 20 ms until it holds or `ms` pass.
template <class F>
bool WaitFor(F ready, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (ready()) return true;
    if (GetTickCount() - start >= ms) return false;
    Sleep(20);
  }
}

}  // namespace driver
