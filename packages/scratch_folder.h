// The scratch folder, the program folder followed by "\zip": where packages
// are unpacked to be looked at or copied. One operation at a time owns it
// (operation_queue.h).
#pragma once

#include <string>

namespace scratch_folder {

std::string Path();

// Empties the scratch folder by removing and re-creating it.
void Reset();

}  // namespace scratch_folder
