// Data carried inside the program, compiled in from resources/.
#pragma once

#include <string_view>

namespace builtin_data {

// The hero name table: GBK rows "key(epithet - name)" joined by CR LF.
std::string_view HeroNameTable();

// The 30 lines of an untouched game's mount list, each ended by CR LF.
std::string_view DefaultMountList();

}  // namespace builtin_data
