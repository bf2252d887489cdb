// Full registry key paths as a user writes them in the registry editor:
// "HKEY_CURRENT_USER\Software\Tencent\LOL".
#pragma once

#include <string>
#include <string_view>

namespace registry {

enum class Root { kNone, kClassesRoot, kCurrentUser, kLocalMachine, kUsers };

struct KeyPath {
  Root root = Root::kNone;
  std::string subKey;
};

// Splits at the first backslash. The root name must be one of the four full
// names, in capitals; anything else (HKCU, lower case, no backslash) gives
// Root::kNone.
KeyPath ParseKeyPath(std::string_view fullPath);

// Value data as text: up to the first zero byte, or all of it. The stored
// type is not looked at.
std::string TextFromValueData(std::string_view data);

}  // namespace registry
