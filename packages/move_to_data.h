// "移至DATA": copies a package's DATA tree into the game's own data folder,
// merging with what is there. The package itself stays mounted as it was.
#pragma once

#include <string>
#include <string_view>

namespace move_to_data {

// Unpacks Game\Skins\<fileName> into the scratch folder and merges its
// Game\DATA (or DATA) tree into Game\DATA. Silent; an empty name does nothing.
void Run(std::string_view fileName);

// Copies the tree `source` into the folder `destination`: missing folders are
// created, files of the same name replaced whole, other files left alone.
// Stops at the first error.
bool MergeFolder(const std::string& source, const std::string& destination);

}  // namespace move_to_data
