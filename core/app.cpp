/*
 * Keeps two process-wide folder strings: the program folder is handed out by reference with no
 * lock, while the game folder is copied in and out under a mutex.
 */
#include "core/app.h"

#include <mutex>

namespace app {
namespace {

std::string g_programFolder;
std::mutex g_gameFolderLock;
std::string g_gameFolder;

}  // namespace

const std::string& ProgramFolder() { return g_programFolder; }
void SetProgramFolder(std::string folder) { g_programFolder = std::move(folder); }

std::string GameFolder() {
  std::lock_guard<std::mutex> hold(g_gameFolderLock);
  return g_gameFolder;
}

void SetGameFolder(std::string folder) {
  std::lock_guard<std::mutex> hold(g_gameFolderLock);
  g_gameFolder = std::move(folder);
}

}  // namespace app
