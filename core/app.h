// Program-wide values that live for the whole run.
#pragma once

#include <string>
#include <string_view>

namespace app {

inline constexpr std::string_view kVersion = "2.7.1";
inline constexpr std::string_view kProductName = "木棉皮肤挂载器";

// The folder of the executable, without a trailing backslash. Set once by the
// program entry, before any other thread starts; read-only afterwards.
const std::string& ProgramFolder();
void SetProgramFolder(std::string folder);

// The game's installation folder, without a trailing backslash; empty until
// the startup worker has read it. Any thread may read it.
std::string GameFolder();
void SetGameFolder(std::string folder);

}  // namespace app
