// Data built into the executable as RCDATA resources.
#pragma once

#include <string_view>

namespace resource_data {

// The bytes of the RCDATA resource `id`, empty when it is missing. They live
// as long as the executable is loaded.
std::string_view Bytes(int id);

}  // namespace resource_data
