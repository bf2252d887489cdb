// Deleting a file into the Recycle Bin, so that the player can take it back,
// and never for good behind the player's back: where the bin cannot take
// the file (a drive without one, a bin turned off, a file too large for it,
// a path the shell cannot handle), the file stays and the caller asks.
#pragma once

#include <string_view>

namespace recycle_bin {

enum class Result {
  kRecycled,  // the file is gone from its place (in the bin, or was never there)
  kNoBin,     // the bin cannot take it; the file is where it was
  kFailed,    // the shell could not delete it (held open); the file is where it was
};

// Moves the file into the Recycle Bin without any dialog of the shell's
// own. The result is judged by whether the file is still there, not by the
// shell's return code. Call on a thread that may initialise COM (the shell's
// file operation is a COM object).
Result MoveToBin(std::string_view path);

}  // namespace recycle_bin
