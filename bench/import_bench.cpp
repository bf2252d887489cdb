// Import benchmark.
//
// 1. Generates a package of about 20 MB in 2,000 files, imports it end to end
//    through the drop handler (unpack, copy, mount, hero name, character tree
//    restore, scratch reset) and, in the same run, unpacks the same archive
//    with a bare minizip loop; prints both times and their ratio (goal: at
//    most 1.5).
// 2. Imports a generated package of about 200 MB in a child process and prints
//    that process's peak working set (goal: under 64 MB).
//
// Usage: import_bench [work folder]   (default: the temporary folder)
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include "unzip.h"
#include "zip.h"
}

#include "base/folder_ops.h"
#include "base/program_paths.h"
#include "bench/bench_clock.h"
#include "packages/character_snapshot.h"
#include "packages/package_import.h"
#include "packages/package_ui.h"

namespace {

class SilentUi : public packages::PackageUi {
 public:
  int Show(std::string_view text, unsigned) override {
    std::printf("unexpected message: %.*s\n", static_cast<int>(text.size()), text.data());
    return IDOK;
  }
  void RefreshList() override {}
  void ShowStatus(std::string_view) override {}
  void ClearStatus() override {}
  void AskAboutConflicts(packages::ConflictQuestion) override {}
  void SetsChanged() override {}
};

double Now() { return bench::NowSeconds(); }

void RemoveTree(const std::string& path) { folder_ops::RemoveFolderTree(path); }

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  bool ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(file);
  return ok;
}

// Content that deflates about as well as game textures and meshes: runs of
// random bytes mixed with repeated ones.
void FillContent(std::mt19937& random, std::string& out, size_t size) {
  out.resize(size);
  size_t at = 0;
  while (at < size) {
    size_t run = std::min<size_t>(size - at, 64 + random() % 512);
    if (random() % 3 == 0) {
      std::fill(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + run), static_cast<char>(random()));
    } else {
      for (size_t i = 0; i < run; ++i) out[at + i] = static_cast<char>(random());
    }
    at += run;
  }
}

// A package below DATA/Characters/Ahri with `files` files of about
// `totalBytes` in all, spread over 40 folders; written entry by entry so
// that the generator itself holds one file's bytes at most.
// A stored package repeats one block of content in every file, which is
// quick to generate and costs the importer as much as any other bytes.
bool MakePackage(const std::string& path, int files, size_t totalBytes, bool stored) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  std::mt19937 random(1234);
  std::string content;
  bool ok = true;
  for (int i = 0; i < files && ok; ++i) {
    std::string name = "DATA/Characters/Ahri/Skins/Skin" + std::to_string(i % 40) + "/part" + std::to_string(i) + ".dds";
    if (!stored || content.empty()) FillContent(random, content, totalBytes / static_cast<size_t>(files));
    zip_fileinfo info = {};
    ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                               stored ? 0 : Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
         zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// A game folder with a character tree of the usual shape: 420 character
// folders, 242 of them with a sound event lookup table, and its snapshot.
void MakeGame(const std::string& program, const std::string& game) {
  folder_ops::CreateFolderTree(program + "\\Config");
  folder_ops::CreateFolderTree(game + "\\Game\\Skins");
  WriteFileBytes(game + "\\Game\\ClientZips.txt", "Aatrox.zip\r\nYasuo.zip\r\n");
  std::string table(700, 'e');
  for (int i = 0; i < 420; ++i) {
    std::string hero = (i == 0 ? std::string("Ahri") : "Character" + std::to_string(i));
    std::string sounds = game + "\\Game\\DATA\\Characters\\" + hero + "\\Skins\\Base\\Sounds";
    folder_ops::CreateFolderTree(sounds);
    if (i < 242) WriteFileBytes(sounds + "\\" + hero + "_Base_EventLookupTable.csv", table);
  }
  paths::SetProgramFolder(program);
  paths::SetGameFolder(game);
  character_snapshot::TakeIfMissing(game);
}

// The bare loop: every entry streamed to its file, folders made as needed.
bool BareExtract(const std::string& archivePath, const std::string& destination) {
  unzFile archive = unzOpen64(archivePath.c_str());
  if (!archive) return false;
  std::vector<char> buffer(256 * 1024);
  char name[1024];
  bool ok = true;
  for (int step = unzGoToFirstFile(archive); step == UNZ_OK && ok; step = unzGoToNextFile(archive)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    name[std::min<size_t>(info.size_filename, sizeof name - 1)] = '\0';
    std::string path = destination + "\\" + name;
    std::replace(path.begin(), path.end(), '/', '\\');
    folder_ops::CreateFolderTree(path.substr(0, path.find_last_of('\\')));
    if (unzOpenCurrentFile(archive) != UNZ_OK) break;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    int got = 0;
    while ((got = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      DWORD wrote = 0;
      WriteFile(file, buffer.data(), static_cast<DWORD>(got), &wrote, nullptr);
    }
    CloseHandle(file);
    ok = unzCloseCurrentFile(archive) == UNZ_OK && got == 0;
  }
  unzClose(archive);
  return ok;
}

SIZE_T PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize;
}

// Child mode: imports `package` into a game below `work` and prints the peak
// working set of this process.
int ImportForMemory(const std::string& work, const std::string& package) {
  MakeGame(work + "\\program-big", work + "\\game-big");
  SIZE_T before = PeakWorkingSet();
  SilentUi ui;
  package_import::HandleDrop(ui, package);
  SIZE_T peak = PeakWorkingSet();
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExA(package.c_str(), GetFileExInfoStandard, &data);
  double megabytes =
      static_cast<double>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) / 1048576.0;
  std::printf("peak working set while importing a %.0f MB package: %.1f MB (%.1f MB before the import; goal < 64 MB)\n",
              megabytes, static_cast<double>(peak) / 1048576.0, static_cast<double>(before) / 1048576.0);
  bool imported = folder_ops::IsFile(work + "\\game-big\\Game\\Skins\\big.zip");
  return imported && peak < 64ull * 1048576 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--import-for-memory") return ImportForMemory(argv[2], argv[3]);

  std::string work;
  if (argc >= 2) {
    work = argv[1];
  } else {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    work = std::string(temp) + "mumian-bench";
  }
  RemoveTree(work);
  folder_ops::CreateFolderTree(work);

  // --- import against the bare loop ---
  std::string package = work + "\\package.zip";
  if (!MakePackage(package, 2000, 20u << 20, false)) {
    std::printf("could not write %s\n", package.c_str());
    return 2;
  }
  SilentUi ui;
  double importBest = 1e9, bareBest = 1e9;
  constexpr int kRounds = 3;
  const std::string game = work + "\\game";
  MakeGame(work + "\\program", game);
  for (int round = 0; round < kRounds; ++round) {
    // Each round starts from a game without the package.
    DeleteFileA((game + "\\Game\\Skins\\package.zip").c_str());
    WriteFileBytes(game + "\\Game\\ClientZips.txt", "Aatrox.zip\r\nYasuo.zip\r\n");
    double start = Now();
    package_import::HandleDrop(ui, package);
    importBest = std::min(importBest, Now() - start);
    if (!folder_ops::IsFile(game + "\\Game\\Skins\\package.zip")) {
      std::printf("import failed\n");
      return 1;
    }

    std::string bare = work + "\\bare" + std::to_string(round);
    start = Now();
    if (!BareExtract(package, bare)) {
      std::printf("bare extraction failed\n");
      return 1;
    }
    bareBest = std::min(bareBest, Now() - start);
    RemoveTree(bare);
  }
  double ratio = importBest / bareBest;
  std::printf("import of a 20 MB package with 2,000 files: %.3f s (best of %d)\n", importBest, kRounds);
  std::printf("bare minizip extraction of the same archive: %.3f s (best of %d)\n", bareBest, kRounds);
  std::printf("ratio import / bare extraction: %.2f (goal <= 1.5)\n", ratio);

  // --- peak memory of a 200 MB import, in a process of its own ---
  std::string big = work + "\\big.zip";
  if (!MakePackage(big, 100, 200u << 20, true)) {
    std::printf("could not write %s\n", big.c_str());
    return 2;
  }
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string commandLine = "\"" + std::string(self) + "\" --import-for-memory \"" + work + "\" \"" + big + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::fflush(stdout);
  DWORD memoryCode = 1;
  if (CreateProcessA(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &memoryCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  RemoveTree(work);
  return ratio <= 1.5 && memoryCode == 0 ? 0 : 1;
}
