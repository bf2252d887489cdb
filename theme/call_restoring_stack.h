// Calls a foreign function whose calling convention is not trusted: the
// caller's stack pointer is restored afterwards, whether the callee removed
// its arguments (stdcall), left them (cdecl) or removed a different number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace theme {

// Calls `function` with `count` pointer-sized arguments, first argument
// first, and returns what it left in the return register.
uintptr_t CallRestoringStack(uintptr_t function, const uintptr_t* arguments, size_t count);

}  // namespace theme
