#include "packages/hero_discovery.h"

#include <windows.h>

#include "base/game_paths.h"
#include "base/settings.h"
#include "packages/contents_cache.h"
#include "packages/hero_names.h"
#include "packages/hero_record.h"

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
    const std::string path = game_paths::SkinPath(game, package);
    // An entry of any value, empty included, is the record of an import;
    // read as the list reads it. It stands while it describes the file
    // there now.
    const std::string recorded = settings::ReadFrom(heroes, package, settings::kKey, kNoEntry);
    const std::string recordedFile = settings::ReadFrom(heroes, package, hero_record::kFileKey);
    const std::optional<files::Identity> identity = contents_cache::Shared().IdentityOf(path);
    if (!identity) continue;
    const std::string now = files::IdentityText(*identity);
    if (recorded != kNoEntry && recordedFile == now) continue;
    auto contents = contents_cache::Shared().Get(path);
    if (!contents) continue;
    const std::string display = hero_names::DisplayName(contents->heroFolder);
    if (recorded != kNoEntry && recordedFile.empty()) {
      // A record of an older version, which kept no identity: it stands
      // when the contents do not say otherwise, and learns the file it
      // describes.
      if (display.empty() || display == recorded) {
        settings::Write(settings::HeroNameFile(), package, hero_record::kFileKey, now);
        continue;
      }
    }
    if (display.empty()) {
      // The record was another file's, and this one names no champion the
      // table knows: no record, so that the list says "未知".
      if (recorded != kNoEntry && settings::RemoveSection(settings::HeroNameFile(), package)) ++written;
      continue;
    }
    if (hero_record::Write(game, package, display)) ++written;
  }
  return written;
}

}  // namespace hero_discovery
