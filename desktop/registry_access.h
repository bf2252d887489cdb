// Reading the Windows registry by full key path. Every operation opens the
// key it needs and closes it again; no handle outlives a call.
#pragma once

#include <string>
#include <string_view>

namespace registry {

// The value's data as text (cut at the first zero byte, type not checked).
// Every failure gives the empty text.
std::string ReadTextValue(std::string_view fullKeyPath, std::string_view valueName);

}  // namespace registry
