#include "packages/hero_discovery.h"

#include <windows.h>

#include "base/game_paths.h"
#include "base/settings.h"
#include "packages/contents_cache.h"
#include "packages/hero_names.h"

namespace hero_discovery {
namespace {

constexpr std::string_view kNoEntry = "\x01";

}  // namespace

size_t FindMissing(const std::string& game, const std::vector<std::string>& listed, unsigned budgetMs,
                   bool* finished) {
  const ini::Snapshot heroes = settings::ReadSnapshot(settings::HeroNameFile());
  const DWORD start = GetTickCount();
  size_t written = 0;
  if (finished) *finished = true;
  for (const std::string& package : listed) {
    if (budgetMs != ~0u && GetTickCount() - start >= budgetMs) {
      if (finished) *finished = false;
      break;
    }
    // An entry of any value, empty included, is the record of an import;
    // read as the list reads it.
    if (settings::ReadFrom(heroes, package, settings::kKey, kNoEntry) != kNoEntry) continue;
    auto contents = contents_cache::Shared().Get(game_paths::SkinPath(game, package));
    if (!contents) continue;
    std::string display = hero_names::DisplayName(contents->heroFolder);
    if (display.empty()) continue;
    if (settings::Write(settings::HeroNameFile(), package, settings::kKey, display)) ++written;
  }
  return written;
}

}  // namespace hero_discovery
