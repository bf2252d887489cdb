// The hero name file's record of a package: its champion's display name
// (key "值", as every version has written it) and, beside it, the identity
// of the package file it was found in (key "文件"; older versions ignore
// it). A record describes one file: when the player deletes a package and
// copies another of the same name into Skins, or overwrites it by hand, the
// record of the old one must not be taken for the new one's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/ini_text.h"

namespace hero_record {

inline constexpr std::string_view kFileKey = "文件";

// Records `display` for Game\Skins\<package> of `game`, with the identity of
// the file there now. True when both were written.
bool Write(const std::string& game, std::string_view package, std::string_view display);

// What the record says of the package, when it describes the file there
// now: its display name (empty included: an import's record of a hero the
// table did not know). A record of an older version, without identity, is
// taken as it is. Nothing when there is no record or it is of another file.
std::optional<std::string> Read(const ini::Snapshot& heroes, const std::string& game, std::string_view package);

}  // namespace hero_record
