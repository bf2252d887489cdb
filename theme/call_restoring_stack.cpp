#include "theme/call_restoring_stack.h"

#if defined(__i386__)

// cdecl: (function, arguments, count). The arguments are pushed last first,
// the callee is called, and the stack pointer is taken back from the frame
// pointer, which the callee must preserve like any function does.
extern "C" uintptr_t __cdecl mumian_call_restoring_stack(uintptr_t function, const uintptr_t* arguments,
                                                         size_t count);
asm(R"(
    .text
    .globl _mumian_call_restoring_stack
    .def _mumian_call_restoring_stack; .scl 2; .type 32; .endef
_mumian_call_restoring_stack:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
1:
    testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:
    call *8(%ebp)
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

namespace theme {

uintptr_t CallRestoringStack(uintptr_t function, const uintptr_t* arguments, size_t count) {
  return mumian_call_restoring_stack(function, arguments, count);
}

}  // namespace theme

#else

namespace theme {

// On x64 the caller owns the argument area and the callee never removes
// anything, so an ordinary call of ten register-sized arguments is safe.
uintptr_t CallRestoringStack(uintptr_t function, const uintptr_t* arguments, size_t count) {
  constexpr size_t kMaxArguments = 10;
  uintptr_t a[kMaxArguments] = {};
  for (size_t i = 0; i < count && i < kMaxArguments; ++i) a[i] = arguments[i];
  using Proc = uintptr_t (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                             uintptr_t, uintptr_t);
  return reinterpret_cast<Proc>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
}

}  // namespace theme

#endif
