// The text a drop delivers, and the drop handler's test for several files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace drop_text {

// One path alone, or each path followed by CR LF: the form every drop takes
// on its way to the import, one file or many.
std::string FromPaths(const std::vector<std::string>& paths);

// Whether the drop holds several files. Files dragged together from one
// Explorer window share their first three bytes (the drive, "C:\"), so with
// the line breaks removed the text between the first and the second
// occurrence of those three bytes is the first path, and it is empty for a
// single file. The test is kept as players know it: several paths on
// different drives read as one path, which then fails the package check
// with the incompatibility message instead of starting a batch.
bool HoldsSeveralFiles(std::string_view droppedText);

// Whether the text ends with ".zip" in any case of its letters ("a.ZIP" is a
// package; "skin.zip.rar" is not).
bool EndsWithZip(std::string_view path);

// The paths of a Dropped-file text split at every CR LF; the empty piece after
// the last CR LF is not a path.
std::vector<std::string> Items(std::string_view droppedText);

}  // namespace drop_text
