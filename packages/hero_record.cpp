/*
 * Ties a package's display name to the identity of the archive it describes. Write stores both
 * under the package's section, and Read gives the name back only while the stored identity, if
 * there is one, equals the file's present one.
 */
#include "packages/hero_record.h"

#include "base/game_paths.h"
#include "base/settings.h"
#include "packages/contents_cache.h"

namespace hero_record {
namespace {

// Default handed to ReadFrom, so that a recorded empty name stays distinct from no record at all.
constexpr std::string_view kNoEntry = "\x01";

// Empty when no identity can be had. A non-empty recorded identity never equals that, so Read then
// reports no record.
std::string IdentityNow(const std::string& game, std::string_view package) {
  std::optional<files::Identity> identity = contents_cache::Shared().IdentityOf(game_paths::SkinPath(game, package));
  return identity ? files::IdentityText(*identity) : std::string();
}

}  // namespace

bool Write(const std::string& game, std::string_view package, std::string_view display) {
  const std::string file = settings::HeroNameFile();
  return settings::Write(file, package, settings::kKey, display) &&
         settings::Write(file, package, kFileKey, IdentityNow(game, package));
}

std::optional<std::string> Read(const ini::Snapshot& heroes, const std::string& game, std::string_view package) {
  std::string display = settings::ReadFrom(heroes, package, settings::kKey, kNoEntry);
  if (display == kNoEntry) return std::nullopt;
  const std::string recorded = settings::ReadFrom(heroes, package, kFileKey);
  if (!recorded.empty() && recorded != IdentityNow(game, package)) return std::nullopt;
  return display;
}

}  // namespace hero_record
