/*
 * Sets up the folders that package tests work on and records what the operations show, so that
 * tests can compare both afterwards. PackageTest builds a program and a game folder under
 * temporary roots, points the process-wide paths at them and then fills them from the stock table;
 * the paths must be set before the filling, which asks for the snapshot's place. FakeUi collects
 * calls under one mutex and hands out copies, so a test can read while an operation runs on
 * another thread. The remaining functions make packages to drop and list the folders, so that a
 * test can compare the state before and after.
 */
#include "tests/packages/package_fixture.h"

#include <windows.h>

#include <functional>

#include "base/program_paths.h"
#include "base/settings.h"
#include "packages/champion_backup.h"
#include "packages/character_snapshot.h"

namespace test_packages {

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so a
// mismatch shows the text and flags.
void PrintTo(const Shown& shown, std::ostream* os) { *os << "{" << shown.text << ", " << shown.flags << "}"; }

int FakeUi::Show(std::string_view text, unsigned flags) {
  std::lock_guard<std::mutex> hold(lock_);
  shown_.push_back({std::string(text), flags});
  // The low four bits of the flags hold the button set; icon and default button lie above them.
  // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124, which masks to 4, MB_YESNO, so the test's
  // answer is returned.
  if ((flags & 0xF) == MB_YESNO) return answer;
  return IDOK;
}

void FakeUi::RefreshList() {
  std::lock_guard<std::mutex> hold(lock_);
  ++refreshes_;
}

void FakeUi::ShowStatus(std::string_view text) {
  std::lock_guard<std::mutex> hold(lock_);
  statuses_.emplace_back(text);
}

void FakeUi::ClearStatus() {
  std::lock_guard<std::mutex> hold(lock_);
  // The empty string stands for a clear, which keeps clears in order among the texts; statuses()
  // relies on this.
  statuses_.emplace_back();
}

void FakeUi::AskAboutConflicts(packages::ConflictQuestion question) {
  std::lock_guard<std::mutex> hold(lock_);
  conflicts_.push_back(std::move(question));
}

void FakeUi::AskAboutGameChanges(packages::GameChangeQuestion question) {
  std::lock_guard<std::mutex> hold(lock_);
  gameChanges_.push_back(std::move(question));
}

std::vector<packages::GameChangeQuestion> FakeUi::gameChanges() const {
  std::lock_guard<std::mutex> hold(lock_);
  return gameChanges_;
}

void FakeUi::SetsChanged() {}

std::vector<packages::ConflictQuestion> FakeUi::conflicts() const {
  std::lock_guard<std::mutex> hold(lock_);
  return conflicts_;
}

// Drops progress texts together with the clear that ends them. For example "正在… 45%", "", "done",
// "" gives "done", "": the first clear ends the progress and goes, the second belongs to "done"
// and stays.
std::vector<std::string> FakeUi::statuses() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::string> results;
  bool progress = false;
  for (const std::string& status : statuses_) {
    // With a start position of 0, rfind only tries the beginning, which makes this a prefix test.
    if (status.rfind("正在", 0) == 0) {
      progress = true;
      continue;
    }
    if (status.empty() && progress) {
      progress = false;
      continue;
    }
    // Another text ends the run of progress, so a clear that follows is kept as that text's own.
    progress = false;
    results.push_back(status);
  }
  return results;
}

std::vector<Shown> FakeUi::shown() const {
  std::lock_guard<std::mutex> hold(lock_);
  return shown_;
}

int FakeUi::refreshes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return refreshes_;
}

// Forgets the records only; answer and gameRunning keep what the test set.
void FakeUi::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  shown_.clear();
  refreshes_ = 0;
  statuses_.clear();
  conflicts_.clear();
  gameChanges_.clear();
}

// Joined from adjacent literals at compile time, so the argument must itself be a string literal;
// the result can then be kept as a const char*.
#define METHOD_WORDS(name) "压缩方式不受游戏支持（" name "），请用 ZIP 的“存储”或“Deflate”方式重新压缩后再导入"
#define PASSWORD_WORDS "皮肤包有密码，游戏无法读取，请解压后重新压缩（不设密码）再导入"
// The names also serve as parameterized test names, so they must be unique and use only letters,
// digits and underscores.
const std::vector<UnreadableKind> kUnreadableKinds = {
    {"deflate64", 9, false, METHOD_WORDS("Deflate64")},
    {"bzip2", 12, false, METHOD_WORDS("BZip2")},
    {"lzma", 14, false, METHOD_WORDS("LZMA")},
    {"ppmd", 98, false, METHOD_WORDS("PPMd")},
    {"xz", 95, false, METHOD_WORDS("方式 95")},
    {"zipcrypto_deflated", 8, true, PASSWORD_WORDS},
    // Read without the password, the stored bytes would only fail their
    // checksum: this one must not pass for a bad download.
    {"zipcrypto_stored", 0, true, PASSWORD_WORDS},
    {"aes", 99, true, PASSWORD_WORDS},
};
#undef METHOD_WORDS
#undef PASSWORD_WORDS

void PrintTo(const UnreadableKind& kind, std::ostream* os) { *os << kind.name; }

std::string UnreadableEntry(const std::string& hero) { return "DATA/Characters/" + hero + "/Skins/" + hero + ".dds"; }

std::vector<ZipEntry> UnreadableEntries(const UnreadableKind& kind, const std::string& hero) {
  std::vector<ZipEntry> entries = PackageEntries("DATA", hero);
  for (ZipEntry& entry : entries) {
    // Matches by exact name, so UnreadableEntry must spell the texture's path just as
    // PackageEntries does.
    if (entry.name != UnreadableEntry(hero)) continue;
    entry.data = "nonsense in place of compressed data" + std::string(500, '\x7f');
    entry.method = kind.method;
    entry.encrypted = kind.encrypted;
  }
  return entries;
}

// Paths are relative to the game folder and use backslashes, because the reset cuts each at its
// last one to find the folder to create.
const std::map<std::string, std::string> kStockGameFiles = {
    {"lol.launcher_tencent.exe", "MZ launcher"},
    {"Game\\ClientZips.txt", "Aatrox.zip\r\nYasuo.zip\r\n"},
    {"Game\\DATA\\Characters\\Ahri\\Skins\\Base\\Sounds\\Ahri_Base_EventLookupTable.csv", "ahri,stock,table"},
    {"Game\\DATA\\Characters\\Ahri\\Ahri.dds", "stock ahri texture"},
    {"Game\\DATA\\Characters\\Aatrox\\Skins\\Base\\Sounds\\Aatrox_Base_EventLookupTable.csv", "aatrox,stock"},
    {"Game\\DATA\\Characters\\Aatrox\\Aatrox.dds", "stock aatrox texture"},
    {"Game\\DATA\\Particles\\x.troybin", "stock particle"},
};

PackageTest::PackageTest(GameDrive drive) {
  program_ = root_ / "程序 目录";
  if (drive == GameDrive::kSecondDrive) {
    secondDrive_ = std::make_unique<test_support::TempFolder>(test_support::kSecondDrive);
    game_ = *secondDrive_ / "WeGameApps\\英雄联盟";
  } else {
    game_ = root_ / "英雄联盟";
  }
  paths::SetProgramFolder(program_);
  paths::SetGameFolder(game_);
  ResetGameAndConfig();
}

// Can be called again in the middle of a test. The snapshot is carried across the wipe of the
// program folder instead of being taken anew.
void PackageTest::ResetGameAndConfig() {
  test_support::RemoveTree(game_);
  const std::string snapshot = character_snapshot::SnapshotPath();
  const std::string kept = root_ / "snapshot.zip";
  // Parked in root_, outside both trees removed here. Where there is no snapshot yet the move
  // fails, hadSnapshot is false and nothing is moved back.
  const bool hadSnapshot = MoveFileExA(snapshot.c_str(), kept.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  test_support::RemoveTree(program_);
  test_support::MakeFolders(program_ + "\\Config");
  // No stock file lies in Skins, so the loop below would not create it.
  test_support::MakeFolders(game_ + "\\Game\\Skins");
  for (const auto& [relative, bytes] : kStockGameFiles) {
    std::string path = game_ + "\\" + relative;
    test_support::MakeFolders(path.substr(0, path.find_last_of('\\')));
    test_support::WriteBytes(path, bytes);
  }
  if (hadSnapshot) MoveFileExA(kept.c_str(), snapshot.c_str(), MOVEFILE_REPLACE_EXISTING);
  // Comes after the stock files are written and any old snapshot is back, so that one taken now
  // sees the stock tree.
  character_snapshot::TakeIfMissing(game_);
  test_support::MakeFolders(program_ + "\\zip");
}

PackageTest::~PackageTest() = default;

std::string PackageTest::HeroOf(std::string_view packageName) const {
  return settings::Read(settings::HeroNameFile(), packageName, settings::kKey, "<none>");
}

std::vector<std::string> PackageTest::BackupsOf(std::string_view hero) const {
  std::vector<std::string> paths;
  for (const champion_backup::Backup& backup : champion_backup::List()) {
    if (_stricmp(backup.hero.c_str(), std::string(hero).c_str()) == 0) paths.push_back(backup.path);
  }
  return paths;
}

std::string PackageTest::MakePackage(std::string_view fileName, const std::vector<ZipEntry>& entries) const {
  std::string folder = root_ / "下载";
  test_support::MakeFolders(folder);
  std::string path = folder + "\\" + std::string(fileName);
  // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(MakeZip(path, entries)) << path;
  return path;
}

namespace {

// Visits each entry before going into it, with its path relative to the starting folder, such as
// "Game\\Skins". A folder that cannot be listed is passed over silently.
void Walk(const std::string& folder, const std::string& relative,
          const std::function<void(const std::string&, const std::string&, bool)>& visit) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    // Following "." would list the same folder again without end, and ".." would climb out of the
    // tree.
    if (name == "." || name == "..") continue;
    std::string path = folder + "\\" + name;
    std::string rel = relative.empty() ? name : relative + "\\" + name;
    bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    visit(path, rel, isFolder);
    if (isFolder) Walk(path, rel, visit);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

}  // namespace

std::map<std::string, std::string> PackageTest::GameFiles() const {
  std::map<std::string, std::string> files;
  Walk(game_, "", [&](const std::string& path, const std::string& rel, bool isFolder) {
    // Folders get a marker in place of bytes, so an empty folder that appears or vanishes also
    // makes two listings differ.
    files[rel] = isFolder ? "<folder>" : test_support::ReadBytes(path);
  });
  return files;
}

std::vector<std::string> PackageTest::ScratchEntries() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((Scratch() + "\\*").c_str(), &found);
  // A missing scratch folder gives the same empty result as an empty one.
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

std::vector<std::string> PackageTest::StrayEntries() const {
  std::vector<std::string> stray;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((root_.path() + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return stray;
  do {
    std::string name = found.cFileName;
    // The names the constructor and MakePackage create in root_. Anything else there is reported,
    // including a file the test itself wrote through Outside; a game folder on the second drive is
    // not searched.
    if (name != "." && name != ".." && name != "程序 目录" && name != "英雄联盟" && name != "下载") {
      stray.push_back(name);
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return stray;
}

}  // namespace test_packages
