// The INI files under Config: the settings file and the hero name file. Every
// section holds the one key "值".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/ini_text.h"

namespace settings {

inline constexpr std::string_view kKey = "值";
inline constexpr std::string_view kGameFolderSection = "游戏路径";
inline constexpr std::string_view kVersionSection = "版本";

// Full paths built from the program folder.
std::string ConfigFolder();
std::string SettingsFile();
std::string HeroNameFile();

// Bytes up to 32 at the start of the file, section and key are skipped; if
// any of them is then empty the result is the empty text, not the fallback.
// Values longer than the profile buffer (10,240 bytes with its zero) are cut.
std::string Read(std::string_view file, std::string_view section, std::string_view key,
                 std::string_view fallback = {});

// For many reads of one file: the file as it is now, and a read from it by
// the same rules as Read.
ini::Snapshot ReadSnapshot(std::string_view file);
std::string ReadFrom(const ini::Snapshot& snapshot, std::string_view section, std::string_view key,
                     std::string_view fallback = {});

// Creates the file when missing (not its folder) and replaces an older value.
bool Write(std::string_view file, std::string_view section, std::string_view key, std::string_view value);

// The file's section names, in file order.
std::vector<std::string> Sections(std::string_view file);
// Removes a whole section.
bool RemoveSection(std::string_view file, std::string_view section);

// The two entries of the settings file.
std::string ReadGameFolder();
bool WriteGameFolder(std::string_view folder);
std::string ReadVersion();
bool WriteVersion(std::string_view version);

}  // namespace settings
