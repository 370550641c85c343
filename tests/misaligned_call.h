// A call into the plugin's code from a stack aligned to 4 bytes only, as
// an engine built by another compiler may make it on 32-bit x86 (the
// engine's own ABI promises no more; the plugin's compilers assume 16).
// x86, 32-bit builds only.
#ifndef VARNATHE_TESTS_MISALIGNED_CALL_H
#define VARNATHE_TESTS_MISALIGNED_CALL_H

#if defined(__i386__)
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Calls function with the 32-bit words of `arguments` as its arguments, in
// the C convention (pushed right to left, popped by the caller), with the
// stack pointer `misalignment` bytes (0, 4, 8 or 12) past a 16-byte
// boundary when the call instruction runs. Its result, if any, is dropped.
inline void callWithStackAt(const void* function, std::initializer_list<uint32_t> arguments,
                            uint32_t misalignment) {
    const uint32_t pushed = static_cast<uint32_t>(arguments.size() * 4u);
    const struct Call {
        const void* function;
        uint32_t drop;  // bytes below the 16-byte boundary before the pushes
        uint32_t count;
        const uint32_t* arguments;
    } call = {function, (pushed % 16u + 16u - misalignment) % 16u,
              static_cast<uint32_t>(arguments.size()), arguments.begin()};
    const Call* described = &call;
    __asm__ volatile(
        "mov %%esp, %%edi\n\t"
        "and $-16, %%esp\n\t"
        "sub 4(%%esi), %%esp\n\t"
        "mov 8(%%esi), %%ecx\n\t"
        "mov 12(%%esi), %%edx\n\t"
        "1:\n\t"
        "test %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "dec %%ecx\n\t"
        "push (%%edx,%%ecx,4)\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "call *(%%esi)\n\t"
        "mov %%edi, %%esp\n\t"
        :
        : "S"(described)
        : "edi", "eax", "ecx", "edx", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4",
          "xmm5", "xmm6", "xmm7");
}

// A function's address as callWithStackAt takes it.
template <typename Function>
const void* addressOf(Function* function) {
    return reinterpret_cast<const void*>(function);
}
#endif

#endif
