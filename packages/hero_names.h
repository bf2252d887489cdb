// Lookups in the built-in hero name table, in both directions.
#pragma once

#include <string>
#include <string_view>

namespace hero_names {

// The display name ("九尾妖狐 - 阿狸") for a character folder name in any letter
// case, or the empty text. The name is searched as "name(" anywhere in the
// table, so the tail of a key finds that key's row ("ri" gives ahri's).
std::string DisplayName(std::string_view folderName);

// The key ("ahri") of the row whose display name equals `displayName` byte
// for byte, or the empty text.
std::string Key(std::string_view displayName);

// The same lookups in another table (rows joined by CR LF).
std::string DisplayNameIn(std::string_view table, std::string_view folderName);
std::string KeyIn(std::string_view table, std::string_view displayName);

}  // namespace hero_names
