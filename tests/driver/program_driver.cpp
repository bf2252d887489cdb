/*
 * Builds the folders a test needs, runs the real program in them and drives it from outside
 * through window messages and the program's memory. A test lays out a Sandbox, makes a Program on
 * it, starts it and waits for the main window; the window calls use the handle found by that wait,
 * so it has to succeed first. Keys, clicks and commands are posted and return at once, so their
 * effects are polled with WaitFor, while list and status texts are fetched with sent messages that
 * have a time limit. FollowRestart moves the same Program object to a new process and forgets the
 * window, so the caller must wait for it again.
 */
#include "tests/driver/program_driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include <shellapi.h>

#include <set>

#include "app/app_messages.h"
#include "app/game_folder_window.h"
#include "app/main_window.h"
#include "app/skin_list_view.h"
#include "base/file_system.h"
#include "base/version.h"
#include "desktop/tray_icon.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

#ifndef MUMIAN_PROGRAM_EXE
#error "MUMIAN_PROGRAM_EXE must name the program under test"
#endif
#ifndef MUMIAN_SHELL_RECORDER_EXE
#error "MUMIAN_SHELL_RECORDER_EXE must name the shell recorder"
#endif

namespace driver {

using test_support::FolderExists;
using test_support::MakeFolders;
using test_support::ReadFileBytes;
using test_support::RemoveTree;
using test_support::ToWindowsPath;
using test_support::WriteBytes;

// The last line ends in CR LF too, so splitting on it leaves an empty piece after Yasuo.zip.
const std::string_view kDefaultMountList =
    "Aatrox.zip\r\nAzir.zip\r\nCharacterAnimations.zip\r\nCharacterAnimations1.zip\r\nCharacterAnimations2.zip\r\n"
    "CharacterAnimations3.zip\r\nCharacterAnimations4.zip\r\nCharacters.zip\r\nCharacterSkins.zip\r\n"
    "CharacterSkins1.zip\r\nCharacterTextures.zip\r\nCharacterTextures1.zip\r\nCharacterTextures2.zip\r\n"
    "CharacterTextures3.zip\r\nCharacterTextures4.zip\r\nCharacterTextures5.zip\r\nCharacterTextures6.zip\r\n"
    "CharacterTextures7.zip\r\nDatas.zip\r\nDatas1.zip\r\nDatas2.zip\r\nJinx.zip\r\nLoading.zip\r\nLucian.zip\r\n"
    "Particles.zip\r\nParticleTextrues.zip\r\nParticleTextrues1.zip\r\nParticleTextrues2.zip\r\n"
    "ParticleTextrues3.zip\r\nYasuo.zip\r\n";

// --- layout ----------------------------------------------------------------

namespace {

// Turns the running test's name into one folder name. Parameterised tests have slashes in theirs:
// "Sizes/WindowTest.Opens/0" becomes "Sizes_WindowTest.Opens_0". Outside a running test there is
// no test info, and the name is "case".
std::string CurrentTestName() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "case";
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      c = '_';
  }
  return name;
}

// Keeps two sandboxes of one test apart; the process id in the folder name does the same for test
// programs running side by side.
std::atomic<int> g_sandboxCounter{0};

}  // namespace

Sandbox::Sandbox(std::string_view parent, std::string_view programFolderName) {
  // Trailing backslashes are dropped, so a parent given as "C:\Temp\" is still joined with a
  // single separator.
  std::string base(parent);
  while (!base.empty() && base.back() == '\\') base.pop_back();
  // In process 4321 the first sandbox of TrayIconTest.ExitRemovesTheIcon is
  // C:\mumian-e2e\TrayIconTest.ExitRemovesTheIcon-4321-0.
  root_ = base + "\\" + CurrentTestName() + "-" + std::to_string(GetCurrentProcessId()) + "-" +
          std::to_string(g_sandboxCounter++);
  // Process ids are reused, so a run that was cut short may have left a folder of the same name.
  RemoveTree(root_);
  programFolder_ = root_ + "\\" + std::string(programFolderName);
  gameFolder_ = root_ + "\\腾讯游戏\\英雄联盟 正式服";
  MakeFolders(programFolder_);
  MakeFolders(gameFolder_);
}

Sandbox::~Sandbox() { RemoveTree(root_); }

std::string Sandbox::ProgramPath(std::string_view relative) const { return programFolder_ + "\\" + std::string(relative); }
std::string Sandbox::GamePath(std::string_view relative) const { return gameFolder_ + "\\" + std::string(relative); }

void Sandbox::LayOutGame(std::string_view mountList) {
  // Two bytes are enough for the launcher to exist; it cannot be run.
  WriteBytes(GamePath("lol.launcher_tencent.exe"), "MZ");
  MakeFolders(GamePath("Game\\Skins"));
  for (const char* hero : {"Ahri", "Annie", "Garen", "Yasuo"}) {
    MakeFolders(GamePath(std::string("Game\\DATA\\Characters\\") + hero));
  }
  WriteBytes(MountListPath(), mountList);
}

void Sandbox::ConfigureProgram() {
  MakeFolders(ProgramPath("Config"));
  WriteSetting("游戏路径", gameFolder_);
  WriteSetting("版本", product::kVersion);
}

void Sandbox::WriteSetting(std::string_view section, std::string_view value) const {
  // The profile call creates a missing file but not a missing folder.
  MakeFolders(ProgramPath("Config"));
  // The views are copied into strings because the call needs zero-terminated text. The path is a
  // full one, as a bare file name would be looked for in the Windows folder.
  WritePrivateProfileStringA(std::string(section).c_str(), "值", std::string(value).c_str(), SettingsPath().c_str());
}

// A missing file, section or key reads as empty, the same as an empty value. Values beyond 10239
// bytes are cut.
std::string Sandbox::ReadSetting(std::string_view section) const {
  char buffer[10240] = {};
  GetPrivateProfileStringA(std::string(section).c_str(), "值", "", buffer, sizeof buffer, SettingsPath().c_str());
  return buffer;
}

void Sandbox::AddPackageFile(std::string_view name, std::string_view bytes) const {
  MakeFolders(GamePath("Game\\Skins"));
  WriteBytes(GamePath("Game\\Skins\\" + std::string(name)), bytes);
}

bool Sandbox::RemovePackageFile(std::string_view name) const {
  static std::atomic<int> removed{0};
  // A fresh number each time, since the move does not replace an existing file and an earlier one
  // may still be held open by the program.
  const std::string outside = root_ + "\\removed-" + std::to_string(++removed);
  if (!MoveFileExA(GamePath("Game\\Skins\\" + std::string(name)).c_str(), outside.c_str(), 0)) return false;
  DeleteFileA(outside.c_str());  // gone for good once the program lets go
  return true;
}

// --- shell recorder ----------------------------------------------------------

namespace {

// The classes the recorder takes over, and their open commands before it.
constexpr const char* kRecordedClasses[] = {"txtfile", "http", "https"};

// Returns empty for a missing key as well as for an empty value; the recorder's destructor treats
// both alike.
std::string ReadDefaultValue(HKEY root, const std::string& key) {
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
  char value[1024] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the stored data has
  // no terminator.
  DWORD size = sizeof value - 1;
  RegQueryValueExA(h, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(h);
  return value;
}

void WriteDefaultValue(HKEY root, const std::string& key, const std::string& value) {
  HKEY h;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS) return;
  // The size of a REG_SZ value includes its terminating zero, hence the + 1 below.
  RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(h);
}

// Filled by the ShellRecorder constructor and read by its destructor, in the order of
// kRecordedClasses. The slots are shared, so one recorder must be gone before the next is made;
// otherwise the second would save the first one's command as the original.
std::string g_savedCommands[3];
std::string g_savedTxt;

}  // namespace

ShellRecorder::ShellRecorder(std::string logPath) : log_(std::move(logPath)) {
  // Opened() counts lines from the start of the log, so lines of an earlier recorder must not
  // remain.
  DeleteFileA(log_.c_str());
  // A process gets its environment when it is created, so the recorder has to be made before the
  // program is started.
  SetEnvironmentVariableA("MUMIAN_SHELL_LOG", log_.c_str());
  // Both parts are quoted because paths may hold spaces. The shell puts the opened file or address
  // in place of %1.
  std::string command = "\"" + ToWindowsPath(MUMIAN_SHELL_RECORDER_EXE) + "\" \"%1\"";
  g_savedTxt = ReadDefaultValue(HKEY_CLASSES_ROOT, ".txt");
  // Without this, .txt files could belong to another class and bypass the txtfile command replaced
  // below.
  WriteDefaultValue(HKEY_CLASSES_ROOT, ".txt", "txtfile");
  for (size_t i = 0; i < 3; ++i) {
    std::string key = std::string(kRecordedClasses[i]) + "\\shell\\open\\command";
    g_savedCommands[i] = ReadDefaultValue(HKEY_CLASSES_ROOT, key);
    WriteDefaultValue(HKEY_CLASSES_ROOT, key, command);
  }
}

ShellRecorder::~ShellRecorder() {
  for (size_t i = 0; i < 3; ++i) {
    std::string key = std::string(kRecordedClasses[i]) + "\\shell\\open\\command";
    if (!g_savedCommands[i].empty()) WriteDefaultValue(HKEY_CLASSES_ROOT, key, g_savedCommands[i]);
  }
  // Nothing was read for .txt beforehand, so the key is removed instead of being left with an
  // empty class.
  if (g_savedTxt.empty()) {
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ".txt");
  } else {
    WriteDefaultValue(HKEY_CLASSES_ROOT, ".txt", g_savedTxt);
  }
  SetEnvironmentVariableA("MUMIAN_SHELL_LOG", nullptr);
}

// Reads the whole log anew on each call; a log that does not exist yet gives no lines. Empty lines
// are skipped, and a last line without CR LF still counts: "a", CR LF, CR LF, "b" gives "a" at 0,
// nothing at 3 and "b" at 5.
std::vector<std::string> ShellRecorder::Opened() const {
  std::vector<std::string> lines;
  std::string content = ReadFileBytes(log_).value_or("");
  size_t at = 0;
  while (at < content.size()) {
    size_t end = content.find("\r\n", at);
    if (end == std::string::npos) end = content.size();
    if (end > at) lines.push_back(content.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

bool ShellRecorder::WaitOpened(size_t count, DWORD ms) const {
  // More opens than asked for also end the wait; a test that needs an exact number must check
  // Opened() itself.
  return WaitFor([&] { return Opened().size() >= count; }, ms);
}

// --- the program -------------------------------------------------------------

Program::Program(const Sandbox& sandbox) : sandbox_(sandbox) {
  // The copy lies beside the Config folder that ConfigureProgram writes.
  exe_ = sandbox.ProgramPath("MumianSkinMounter.exe");
  files::Copy(ToWindowsPath(MUMIAN_PROGRAM_EXE), exe_);
}

// Nothing is copied here. The sandbox still serves as the working folder at start and is held by
// reference, so it must outlive this object.
Program::Program(const Sandbox& sandbox, std::string exe) : sandbox_(sandbox), exe_(std::move(exe)) {}


Program::~Program() {
  Kill();
}

bool Program::Start() { return StartWith({}); }

// False means that the process could not be created or that the bitness differs. In the second
// case the process is already running and its handle is kept, so the destructor still ends it.
bool Program::StartWith(std::string_view arguments) {
  PROCESS_INFORMATION pi = {};
  // The quotes are needed because the default program folder has a space in its name.
  std::string commandLine = "\"" + exe_ + "\"";
  if (!arguments.empty()) commandLine += " " + std::string(arguments);
  // Started from elsewhere on purpose: the program must make its own folder current.
  if (!test_support::StartChild(exe_.c_str(), commandLine, 0, FALSE, sandbox_.Root().c_str(), &pi)) {
    return false;
  }
  CloseHandle(pi.hThread);
  // This handle is owned here until Kill or FollowRestart closes it. It stays valid after the
  // process has ended, which is how the exit code can still be read.
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  // The list view is read through structures placed in the program: they
  // only match when the driver has the program's bitness (it is built in the
  // same tree, so a mismatch is a broken build setup).
  BOOL programWow64 = FALSE, driverWow64 = FALSE;
  IsWow64Process(process_, &programWow64);
  IsWow64Process(GetCurrentProcess(), &driverWow64);
  EXPECT_EQ(programWow64, driverWow64) << "the driver and the program differ in bitness";
  return programWow64 == driverWow64;
}

namespace {

// Input and result of one EnumWindows pass, handed to CollectWindow through its LPARAM.
struct FindContext {
  DWORD pid;  // 0: windows of any process
  const char* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lParam) {
  auto* ctx = reinterpret_cast<FindContext*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // Returning TRUE keeps the enumeration going; FALSE would stop it at the first window of another
  // process.
  if (ctx->pid != 0 && pid != ctx->pid) return TRUE;
  char cls[64] = {};
  GetClassNameA(hwnd, cls, sizeof cls);
  if (lstrcmpA(cls, ctx->className) == 0) ctx->found.push_back(hwnd);
  return TRUE;
}

// Hidden windows are found too. WaitMainWindow takes them as they are, while callers that need a
// shown window check IsWindowVisible themselves.
std::vector<HWND> TopLevelWindows(DWORD pid, const char* className) {
  FindContext ctx{pid, className, {}};
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

// The 32-bit pixels of a w x h device context area.
std::vector<DWORD> Pixels(HDC dc, HBITMAP bitmap, int w, int h) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height asks for rows from the top down, so element 0 is the top left pixel, which
  // IdentifySystemIcon takes as the background.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<size_t>(w) * h);
  // GetDIBits requires that the bitmap is not selected into a device context, so callers select
  // the old one back before they call this.
  GetDIBits(dc, bitmap, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
  // The top byte carries no colour and may differ between two sources, so it is cleared before
  // pixels are compared.
  for (DWORD& p : pixels) p &= 0x00FFFFFF;
  return pixels;
}

// Which of the four message-box icons (IDI_HAND .. IDI_ASTERISK) the icon
// control shows, or 0. Each candidate is drawn here on the box's background
// and compared with what is on screen.
int IdentifySystemIcon(HWND box, HWND iconControl) {
  RECT r = {};
  GetClientRect(iconControl, &r);
  int w = r.right, h = r.bottom;
  if (w <= 0 || h <= 0) return 0;
  // Another process's window DC reads back black under Wine; the screen does not.
  POINT origin = {0, 0};
  // Converts the control's top left corner to screen coordinates, since the copy below is taken
  // from the screen.
  MapWindowPoints(iconControl, nullptr, &origin, 1);
  HDC screen = GetDC(nullptr);
  HDC shot = CreateCompatibleDC(screen);
  HBITMAP shotBitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ oldShot = SelectObject(shot, shotBitmap);
  BitBlt(shot, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
  SelectObject(shot, oldShot);
  // Pixels come as 0x00RRGGBB, but a COLORREF is 0x00BBGGRR. That is why GetBValue fetches the red
  // part below: 0x00F0E0D0 becomes the COLORREF 0x00D0E0F0.
  std::vector<DWORD> shown = Pixels(shot, shotBitmap, w, h);
  // The icons' corners are transparent: what shows there is the background.
  COLORREF background = RGB(GetBValue(shown[0]), GetGValue(shown[0]), GetRValue(shown[0]));

  // The closest candidate wins, but it is returned only if at most one pixel in fifty differs. For
  // a 32 x 32 icon of 1024 pixels, 20 differences pass (20 * 50 = 1000) and 21 do not (1050).
  int best = 0;
  size_t bestDiff = shown.size();
  for (int id = 32513; id <= 32516; ++id) {
    HDC ref = CreateCompatibleDC(screen);
    HBITMAP refBitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ oldRef = SelectObject(ref, refBitmap);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, w, h};
    FillRect(ref, &all, brush);
    DeleteObject(brush);
    // Width and height of 0 without DI_DEFAULTSIZE draw the icon at its own size, unscaled.
    DrawIconEx(ref, 0, 0, LoadIconA(nullptr, MAKEINTRESOURCEA(id)), 0, 0, 0, nullptr, DI_NORMAL);
    SelectObject(ref, oldRef);
    std::vector<DWORD> drawn = Pixels(ref, refBitmap, w, h);
    DeleteObject(refBitmap);
    DeleteDC(ref);
    size_t diff = 0;
    for (size_t i = 0; i < shown.size(); ++i) diff += shown[i] != drawn[i];
    if (diff < bestDiff) {
      bestDiff = diff;
      best = id;
    }
  }
  DeleteObject(shotBitmap);
  DeleteDC(shot);
  ReleaseDC(nullptr, screen);
  // A few stray pixels at most (anti-aliased edges).
  return bestDiff * 50 <= shown.size() ? best : 0;
}

// For a window of another process this gives its caption, but not the text of a control, so
// StatusText and BalloonText send messages instead. Without a window the result is empty.
std::string WindowText(HWND hwnd) {
  char buffer[4096] = {};
  GetWindowTextA(hwnd, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

// Sets main_, which the window calls rely on. A hidden main window is accepted too, and on a
// timeout main_ keeps its former value.
bool Program::WaitMainWindow(DWORD ms) {
  return WaitFor(
      [&] {
        auto found = TopLevelWindows(pid_, main_window::kClassName);
        if (found.empty()) return false;
        main_ = found.front();
        return true;
      },
      ms);
}

bool Program::WaitReady(DWORD ms) {
  DWORD start = GetTickCount();
  bool ready = WaitMainWindow(ms);
  if (ready) {
    // Both waits share one budget: if the window took 3000 of 10000 ms, 7000 remain. The minimum
    // keeps the unsigned subtraction from wrapping when the first wait ran slightly over; with 0
    // left, WaitFor still checks once.
    DWORD left = ms - std::min<DWORD>(ms, GetTickCount() - start);
    ready = WaitFor([&] { return IsWindowEnabled(main_) != FALSE; }, left);
  }
  if (!ready) {
    // Said on the test's output: a start that never became usable is
    // otherwise a bare "false" in a log of a run that cannot be repeated.
    std::fprintf(stderr, "program not ready after %lu ms: %s, %s\n", static_cast<unsigned long>(ms),
                 Running() ? "running" : "ended", !main_ ? "no main window" : "main window disabled");
    // A box shown during startup often tells the reason. Reading one may itself poll for some
    // seconds, so a failed call can last longer than ms.
    for (HWND box : MessageBoxes()) {
      MessageBoxInfo info = ReadMessageBox(box);
      std::fprintf(stderr, "  box \"%s\": %s\n", info.caption.c_str(), info.text.c_str());
    }
  }
  return ready;
}

// False covers both a process that was not started and one that is still running. The handle stays
// open, so the exit code can be asked for again.
bool Program::WaitExit(DWORD ms, DWORD* exitCode) {
  if (!process_) return false;
  if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return false;
  if (exitCode) GetExitCodeProcess(process_, exitCode);
  return true;
}

std::optional<DWORD> Program::ExitCodeWithin(DWORD ms) {
  DWORD code = 0;
  // An empty result differs from every exit code, so a timeout is not mistaken for an exit with 0.
  if (!WaitExit(ms, &code)) return std::nullopt;
  return code;
}

// May be called repeatedly; without a process it does nothing. A process that has already ended
// only has its handle closed. Afterwards the object can be started again.
void Program::Kill() {
  if (!process_) return;
  if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
    TerminateProcess(process_, 1);
    // Until it is gone: a program still ending holds the single-instance
    // event, and the next test's program would meet it.
    if (WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "program %lu did not end within 30 s of being killed\n", static_cast<unsigned long>(pid_));
    }
  }
  CloseHandle(process_);
  process_ = nullptr;
}

bool Program::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::string Program::Caption() const { return WindowText(main_); }

SIZE Program::WindowSize() const {
  RECT r = {};
  GetWindowRect(main_, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

bool Program::Visible() const { return IsWindowVisible(main_) != FALSE; }
bool Program::Enabled() const { return IsWindowEnabled(main_) != FALSE; }
bool Program::Zoomed() const { return IsZoomed(main_) != FALSE; }

// Posted, not sent: a command that opens a modal box would otherwise hold up the test until the
// box is closed. The high word of 0 marks a menu choice.
void Program::Command(int id) const { PostMessageA(main_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

bool Program::MenuChecked(int id) const {
  // Stays 0 when the program does not answer within five seconds, so a hung program reads as
  // unchecked.
  DWORD_PTR result = 0;
  SendMessageTimeoutA(main_, msg::kTestQueryMenuCheck, static_cast<WPARAM>(id), 0, SMTO_ABORTIFHUNG, 5000, &result);
  return result == 1;
}

// Posts a numbered message and waits until the window property holds that number. Posted messages
// are handled in order, so those posted earlier are done by then. Each of the two rounds may take
// the full ms.
bool Program::Sync(DWORD ms) const {
  static LONG counter = 0;
  // Twice: a handler that posts (the list refresh posts its question) has
  // its message handled before the second round trip comes back.
  for (int round = 0; round < 2; ++round) {
    // The first cookie is 1 << 8 | 0x5A = 0x15A, the next 0x25A. A cookie is not 0, which is what
    // a missing property reads as, and it differs from the value left by the round before.
    LPARAM cookie = static_cast<LPARAM>(InterlockedIncrement(&counter)) << 8 | 0x5A;
    PostMessageA(main_, msg::kTestSync, 0, cookie);
    if (!WaitFor([&] { return reinterpret_cast<LPARAM>(GetPropA(main_, msg::kTestSyncProperty)) == cookie; }, ms)) {
      return false;
    }
  }
  return true;
}

void Program::PostToMain(UINT message, WPARAM wParam, LPARAM lParam) const {
  PostMessageA(main_, message, wParam, lParam);
}

// Allocates in the program's address space, because the list view and the status bar follow
// pointers there and not in the driver. The process handle is only borrowed and must stay open
// until the destructor has freed the memory. A failed allocation leaves address() null.
Program::RemoteBuffer::RemoteBuffer(HANDLE process, size_t size)
    : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}

Program::RemoteBuffer::~RemoteBuffer() {
  // MEM_RELEASE demands a size of 0 and frees the whole allocation.
  if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
}

// A partial copy counts as a failure. The offset is counted from the buffer's start and is not
// checked against its size.
bool Program::RemoteBuffer::Write(const void* data, size_t size, size_t offset) const {
  SIZE_T done = 0;
  return WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, &done) && done == size;
}

bool Program::RemoteBuffer::Read(void* data, size_t size, size_t offset) const {
  SIZE_T done = 0;
  return ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, &done) && done == size;
}

std::string Program::StatusText() const {
  HWND status = FindWindowExA(main_, nullptr, STATUSCLASSNAMEA, nullptr);
  if (!status) return {};
  DWORD_PTR length = 0;
  // The reply has the length in its low word and the drawing style in its high word, hence LOWORD
  // below. A length of 6 gives a buffer of 6 * 2 + 2 = 14 bytes.
  SendMessageTimeoutA(status, SB_GETTEXTLENGTHA, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  // Wine counts characters, not bytes: two bytes each is the most GBK needs.
  size_t size = LOWORD(length) * 2u + 2u;
  RemoteBuffer remote(process_, size);
  if (!remote.address()) return {};
  DWORD_PTR ignored = 0;
  // The system does not translate pointers in control messages above WM_USER, so the address
  // passed is one in the program.
  SendMessageTimeoutA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(remote.address()), SMTO_ABORTIFHUNG, 5000,
                      &ignored);
  std::string text(size, '\0');
  if (!remote.Read(text.data(), size)) return {};
  // The buffer is larger than the text, so the string is cut at the first zero.
  text.resize(strnlen(text.c_str(), size));
  return text;
}

HWND Program::List() const { return GetDlgItem(main_, skin_list::kListId); }

int Program::ListRowCount() const {
  DWORD_PTR count = 0;
  SendMessageTimeoutA(List(), LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
  return static_cast<int>(count);
}

// One remote block holds the LVITEMA followed by 1024 bytes for the text. The item is written
// first, the list fills in the text behind it, and only that part is read back.
std::string Program::ListCell(int row, int column) const {
  constexpr size_t kText = 1024;
  RemoteBuffer remote(process_, sizeof(LVITEMA) + kText);
  if (!remote.address()) return {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.cchTextMax = kText;
  // An address in the program: it is worked out here but must not be followed here.
  item.pszText = static_cast<char*>(remote.address()) + sizeof(LVITEMA);
  char zero[kText] = {};
  remote.Write(&item, sizeof item);
  remote.Write(zero, kText, sizeof(LVITEMA));
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(List(), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.address()),
                      SMTO_ABORTIFHUNG, 5000, &ignored);
  char text[kText] = {};
  // One byte less than the buffer, so the last zero of the local array terminates the text.
  remote.Read(text, kText - 1, sizeof(LVITEMA));
  return text;
}

// Fetches four columns per row, with a separate round trip for each cell. The row count is read
// once, so call Sync first if the list may still be changing.
std::vector<std::vector<std::string>> Program::ListRows() const {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0, n = ListRowCount(); r < n; ++r) {
    rows.push_back({ListCell(r, 0), ListCell(r, 1), ListCell(r, 2), ListCell(r, 3)});
  }
  return rows;
}

bool Program::SelectRow(int row) const {
  RemoteBuffer remote(process_, sizeof(LVITEMA));
  LVITEMA item = {};
  // The mask names the bits to change and the state gives their new values. With row -1 the list
  // applies this to its whole content, so a state of 0 clears the selection.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = row >= 0 ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
  if (!remote.Write(&item, sizeof item)) return false;
  DWORD_PTR ok = 0;
  SendMessageTimeoutA(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.address()),
                      SMTO_ABORTIFHUNG, 5000, &ok);
  return ok != 0;
}

int Program::SelectedRow() const {
  DWORD_PTR row = static_cast<DWORD_PTR>(-1);
  // Starting from -1 searches from the first row on, so with several rows selected the topmost is
  // returned.
  SendMessageTimeoutA(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, SMTO_ABORTIFHUNG, 5000, &row);
  return static_cast<int>(row);
}

int Program::TopRow() const {
  DWORD_PTR row = 0;
  SendMessageTimeoutA(List(), LVM_GETTOPINDEX, 0, 0, SMTO_ABORTIFHUNG, 5000, &row);
  return static_cast<int>(row);
}

void Program::ScrollListTo(int row) const {
  DWORD_PTR ignored = 0;
  // FALSE asks for the whole row to be in view. The list scrolls no further than needed, so the
  // row need not end up at the top.
  SendMessageTimeoutA(List(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE, SMTO_ABORTIFHUNG, 5000, &ignored);
}

SIZE Program::ListSize() const {
  RECT r = {};
  GetWindowRect(List(), &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

bool Program::EmptyPictureVisible() const {
  HWND picture = GetDlgItem(main_, main_window::kEmptyPictureId);
  return picture && IsWindowVisible(picture);
}

void Program::KeyDownOnList(WORD virtualKey) const {
  PostMessageA(List(), WM_KEYDOWN, virtualKey, 1);
  // Besides the repeat count of 1, bits 30 and 31 are set, as in a real release: the key was down
  // and is now going up.
  PostMessageA(List(), WM_KEYUP, virtualKey, 0xC0000001);
}

POINT Program::ListRowPoint(int row) const {
  RemoteBuffer remote(process_, sizeof(RECT));
  RECT r = {};
  // LVM_GETITEMRECT reads the wanted part from the left field and then overwrites the structure
  // with the rectangle.
  r.left = LVIR_BOUNDS;
  remote.Write(&r, sizeof r);
  DWORD_PTR ok = 0;
  SendMessageTimeoutA(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote.address()),
                      SMTO_ABORTIFHUNG, 5000, &ok);
  remote.Read(&r, sizeof r);
  // A row from left 0, top 40 to bottom 60 gives the point (20, 50). A row scrolled out of view
  // gives a point outside the visible list, so scroll to it first.
  return {r.left + 20, (r.top + r.bottom) / 2};
}

void Program::MouseOverList(POINT at) const {
  POINT screen = at;
  ClientToScreen(List(), &screen);
  // The real cursor is moved as well, so that code asking for its position agrees with the posted
  // message.
  SetCursorPos(screen.x, screen.y);
  PostMessageA(List(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
}

void Program::MouseAway() const {
  RECT r = {};
  GetWindowRect(main_, &r);
  SetCursorPos(r.right + 200, r.bottom + 100);
}

void Program::DoubleClickList(int row) const {
  POINT p = ListRowPoint(row);
  LPARAM at = MAKELPARAM(p.x, p.y);
  // The double-click message is posted directly, so the result does not depend on the system's
  // double-click time.
  PostMessageA(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageA(List(), WM_LBUTTONUP, 0, at);
}

void Program::RightClickList(int row) const {
  // For empty space the point is fixed at (60, 200), so the rows must end above that height.
  POINT p = row >= 0 ? ListRowPoint(row) : POINT{60, 200};
  LPARAM at = MAKELPARAM(p.x, p.y);
  // Press and release are both posted, so a handler that waits for the release finds it in the
  // queue.
  PostMessageA(List(), WM_RBUTTONDOWN, MK_RBUTTON, at);
  PostMessageA(List(), WM_RBUTTONUP, 0, at);
}

HWND Program::WaitPopupMenu(DWORD ms) const {
  HWND menu = nullptr;
  WaitFor(
      [&] {
        for (HWND h : TopLevelWindows(pid_, "#32768")) {
          if (IsWindowVisible(h)) {
            menu = h;
            return true;
          }
        }
        return false;
      },
      ms);
  return menu;
}

// With 0 ms WaitFor still checks once before it looks at the clock, so this answers at once.
bool Program::PopupMenuOpen() const { return WaitPopupMenu(0) != nullptr; }

void Program::CloseMenus() const {
  // The menu's modal loop reads the thread's messages, whichever window they name.
  for (int i = 0; i < 3 && PopupMenuOpen(); ++i) {
    PostMessageA(main_, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageA(main_, WM_CANCELMODE, 0, 0);
    WaitFor([&] { return !PopupMenuOpen(); }, 1000);
  }
}

void Program::TrayMouse(UINT mouseMessage) const {
  // The icon id goes in wParam and the mouse message in lParam, as the shell does it for icons
  // without the newer version 4 behaviour. The real cursor plays no part.
  PostMessageA(main_, tray_icon::kCallbackMessage, tray_icon::kIconId, mouseMessage);
}

bool Program::TrayIconPresent() const {
  // A modify with nothing to change succeeds only while the icon exists.
  NOTIFYICONDATAA data = {};
  data.cbSize = NOTIFYICONDATAA_V2_SIZE;
  data.hWnd = main_;
  data.uID = tray_icon::kIconId;
  data.uFlags = 0;
  return Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

HWND Program::WaitWindow(const char* className, DWORD ms) const {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND h : TopLevelWindows(pid_, className)) {
          if (IsWindowVisible(h)) {
            found = h;
            return true;
          }
        }
        return false;
      },
      ms);
  return found;
}

// Message boxes and other dialogs share the class #32770, so the caption, compared in full, picks
// the right one. Null when time runs out.
HWND Program::WaitDialog(const char* caption, DWORD ms) const {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND h : TopLevelWindows(pid_, "#32770")) {
          char text[256] = {};
          GetWindowTextA(h, text, sizeof text);
          if (IsWindowVisible(h) && lstrcmpA(text, caption) == 0) {
            found = h;
            return true;
          }
        }
        return false;
      },
      ms);
  return found;
}

std::string Program::BalloonText() const {
  for (HWND h : TopLevelWindows(pid_, "tooltips_class32")) {
    if (!IsWindowVisible(h)) continue;
    // A tooltip answers WM_GETTEXT with the tip it shows; the system carries
    // the text across processes.
    char text[512] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(h, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &ignored);
    // A visible tooltip without text is passed over, since another one may hold the balloon.
    if (text[0]) return text;
  }
  return {};
}

bool Program::WaitBalloon(std::string_view text, DWORD ms) const {
  return WaitFor([&] { return BalloonText() == text; }, ms);
}

std::vector<DWORD> RunningProgramIds() {
  // A process may show both kinds of window, or several; the set lists its id once.
  std::set<DWORD> ids;
  for (const char* cls : {main_window::kClassName, game_folder_window::kClassName}) {
    // Process id 0 lifts the filter, since the copies looked for were not started through this
    // driver.
    FindContext ctx{0, cls, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&ctx));
    for (HWND h : ctx.found) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      ids.insert(pid);
    }
  }
  return {ids.begin(), ids.end()};
}

// The wait for the exit and the wait for the new copy each get the full ms. If either fails, the
// object still refers to the old process.
bool Program::FollowRestart(DWORD ms) {
  DWORD exitCode = 1;
  if (!WaitExit(ms, &exitCode) || exitCode != 0) return false;
  DWORD old = pid_;
  DWORD next = 0;
  if (!WaitFor(
          [&] {
            for (DWORD id : RunningProgramIds()) {
              // Takes the first copy with another id, so no unrelated copy of the program may be
              // running in the session.
              if (id != old) {
                next = id;
                return true;
              }
            }
            return false;
          },
          ms)) {
    return false;
  }
  CloseHandle(process_);
  // The rights cover what later calls need: waiting, reading the exit code, ending the process,
  // and the memory access of RemoteBuffer.
  process_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE | PROCESS_VM_OPERATION |
                             PROCESS_VM_READ | PROCESS_VM_WRITE,
                         FALSE, next);
  pid_ = next;
  // The old handle belongs to a window that is gone; call WaitMainWindow or WaitReady before using
  // the window again.
  main_ = nullptr;
  return process_ != nullptr;
}

// Returns other visible dialogs of the process as well, since the class does not tell them from
// message boxes.
std::vector<HWND> Program::MessageBoxes() const {
  std::vector<HWND> boxes;
  for (HWND h : TopLevelWindows(pid_, "#32770")) {
    if (IsWindowVisible(h)) boxes.push_back(h);
  }
  return boxes;
}

std::optional<MessageBoxInfo> Program::WaitMessageBox(DWORD ms) const {
  HWND box = nullptr;
  if (!WaitFor(
          [&] {
            auto boxes = MessageBoxes();
            if (boxes.empty()) return false;
            box = boxes.front();
            return true;
          },
          ms)) {
    return std::nullopt;
  }
  return ReadMessageBox(box);
}

// Waits up to two seconds for an OK or Yes button; a dialog with neither is then read as it
// stands.
MessageBoxInfo Program::ReadMessageBox(HWND box) const {
  // The box may still be filling in its controls.
  WaitFor([&] { return GetDlgItem(box, IDOK) || GetDlgItem(box, IDYES); }, 2000);
  MessageBoxInfo info;
  info.hwnd = box;
  info.caption = WindowText(box);
  char text[4096] = {};
  // 0xFFFF is the id of the control that holds a message box's text.
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  info.text = text;
  info.hasOk = GetDlgItem(box, IDOK) != nullptr;
  info.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr && IsWindowVisible(GetDlgItem(box, IDCANCEL));
  info.hasYes = GetDlgItem(box, IDYES) != nullptr;
  info.hasNo = GetDlgItem(box, IDNO) != nullptr;
  // The icon control (id 20 on Windows, 1088 under Wine): which system icon
  // it shows is told by its pixels, as icon handles of another process
  // cannot be compared under Wine.
  HWND icon = GetDlgItem(box, 20);
  if (!icon) icon = GetDlgItem(box, 1088);
  if (icon && IsWindowVisible(icon)) {
    // The box may not have painted its icon yet.
    int shownIcon = 0;
    // Tried again until an icon is recognised. The pixels come from the screen, so the icon must
    // not be covered by another window; without a match in two seconds all icon flags stay false.
    WaitFor([&] { return (shownIcon = IdentifySystemIcon(box, icon)) != 0; }, 2000);
    switch (shownIcon) {
      case 32513: info.errorIcon = true; break;
      case 32514: info.questionIcon = true; break;
      case 32515: info.warningIcon = true; break;
      case 32516: info.infoIcon = true; break;
      default: break;
    }
  }
  return info;
}

int Program::RowOf(std::string_view name) const {
  // The count is asked for again on each turn, so the loop also ends if the list shrinks
  // meanwhile.
  for (int row = 0; row < ListRowCount(); ++row) {
    if (ListCell(row, 1) == name) return row;
  }
  return -1;
}

bool Program::WaitRowState(std::string_view name, std::string_view state, DWORD ms) const {
  return WaitFor(
      [&] {
        // The row is looked up anew on each poll, as it may move while the list is refreshed.
        int row = RowOf(name);
        return row != -1 && ListCell(row, 3) == state;
      },
      ms);
}

std::string RecycleBinFolder() {
  // XDG_DATA_HOME when the session sets it, else the Linux home folder that
  // Wine names in WINEHOMEDIR, as \??\Z:\root.
  char folder[MAX_PATH] = {};
  std::string trash;
  if (GetEnvironmentVariableA("XDG_DATA_HOME", folder, sizeof folder) > 0) {
    trash = ToWindowsPath(folder) + "\\Trash";
  } else if (GetEnvironmentVariableA("WINEHOMEDIR", folder, sizeof folder) > 4) {
    trash = std::string(folder + 4) + "\\.local\\share\\Trash";
  } else {
    return {};
  }
  MakeFolders(trash + "\\files");
  MakeFolders(trash + "\\info");
  return trash;
}

// False if the window has no such button or the message could not be posted. True does not mean
// that the click has been handled yet; Press waits for that.
bool Click(HWND window, int buttonId) {
  HWND button = GetDlgItem(window, buttonId);
  if (!button) return false;
  return PostMessageA(window, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != 0;
}

bool Program::Press(HWND box, int buttonId) const {
  if (!Click(box, buttonId)) return false;
  // A dialog may be hidden before it is destroyed, so either one counts as closed. False after
  // five seconds means that it is still showing.
  return WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
}

}  // namespace driver
