// The text a drop delivers, and the drop handler's test for several files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace drop_text {

// One path alone, or each path followed by CR LF.
std::string FromPaths(const std::vector<std::string>& paths);

// The drop handler's test: with the line breaks removed, the text between the
// first occurrence of its first three bytes and the next occurrence of them
// is not empty. True for several paths that share their first three bytes
// ("C:\"); paths on different drives read as one.
bool HoldsSeveralFiles(std::string_view droppedText);

// Whether the text ends with ".zip" in any case of its letters.
bool EndsWithZip(std::string_view path);

// The paths of a Dropped-file text split at every CR LF; the empty piece after
// the last CR LF is not a path.
std::vector<std::string> Items(std::string_view droppedText);

}  // namespace drop_text
