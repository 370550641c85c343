// What the compiler calls on the plugin's behalf where the library is linked
// with no runtime at all (the Android builds, -nostdlib): copying, moving,
// comparing and clearing memory (structure copies and zeroed tables), and
// the integer divisions the processor has no instruction for (64-bit ones
// on 32-bit x86 and ARM, every division on ARMv7-A). Each has the name and
// calling convention the compiler's generated calls expect, and each is
// hidden like the rest of the library: only the twelve entry points leave
// it. On ARM the memory functions have the run-time ABI's names too.
//
// This file is compiled with -fno-builtin, so that no loop below is turned
// back into a call to the function it is part of. Dividing by zero is
// undefined for the compiler's callers; here it gives quotient 0 and the
// dividend as remainder.
#include <cstddef>
#include <cstdint>

#if defined(__i386__) || defined(__arm__)
namespace {

[[maybe_unused]] int leadingZeros(uint32_t word) {
    return __builtin_clz(word);
}
[[maybe_unused]] int leadingZeros(uint64_t word) {
    return __builtin_clzll(word);
}

// Shift-and-subtract long division: one step per quotient bit that can be
// set. The divisor shifted up to the dividend's top bit cannot overflow.
template <typename Word>
Word divideUnsigned(Word dividend, Word divisor, Word* remainder) {
    Word quotient = 0;
    if (divisor != 0 && dividend >= divisor) {
        int shift = leadingZeros(divisor) - leadingZeros(dividend);
        Word shifted = divisor << shift;
        for (; shift >= 0; --shift) {
            quotient <<= 1;
            if (dividend >= shifted) {
                dividend -= shifted;
                quotient |= 1;
            }
            shifted >>= 1;
        }
    }
    *remainder = dividend;
    return quotient;
}

// C's signed division: the quotient rounded towards zero, the remainder
// with the dividend's sign. Magnitudes are taken in unsigned arithmetic, so
// the most negative value has one too.
template <typename Signed, typename Unsigned>
Signed divideSigned(Signed dividend, Signed divisor, Signed* remainder) {
    const bool negativeDividend = dividend < 0;
    const bool negativeQuotient = negativeDividend != (divisor < 0);
    const Unsigned dividendSize =
        negativeDividend ? Unsigned{0} - static_cast<Unsigned>(dividend) : dividend;
    const Unsigned divisorSize =
        divisor < 0 ? Unsigned{0} - static_cast<Unsigned>(divisor) : divisor;
    Unsigned rest = 0;
    const Unsigned quotient = divideUnsigned(dividendSize, divisorSize, &rest);
    *remainder = static_cast<Signed>(negativeDividend ? Unsigned{0} - rest : rest);
    return static_cast<Signed>(negativeQuotient ? Unsigned{0} - quotient : quotient);
}

}  // namespace
#endif

extern "C" {

void* memcpy(void* target, const void* source, size_t size) {
    unsigned char* to = static_cast<unsigned char*>(target);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    for (size_t i = 0; i < size; ++i) {
        to[i] = from[i];
    }
    return target;
}

void* memmove(void* target, const void* source, size_t size) {
    unsigned char* to = static_cast<unsigned char*>(target);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    if (to < from) {
        for (size_t i = 0; i < size; ++i) {
            to[i] = from[i];
        }
    } else {
        for (size_t i = size; i > 0; --i) {
            to[i - 1] = from[i - 1];
        }
    }
    return target;
}

void* memset(void* target, int value, size_t size) {
    unsigned char* to = static_cast<unsigned char*>(target);
    for (size_t i = 0; i < size; ++i) {
        to[i] = static_cast<unsigned char>(value);
    }
    return target;
}

int memcmp(const void* first, const void* second, size_t size) {
    const unsigned char* a = static_cast<const unsigned char*>(first);
    const unsigned char* b = static_cast<const unsigned char*>(second);
    for (size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

#if defined(__i386__)
// 64-bit division on 32-bit x86 (the libgcc names).
uint64_t __udivdi3(uint64_t dividend, uint64_t divisor) {
    uint64_t rest;
    return divideUnsigned(dividend, divisor, &rest);
}
uint64_t __umoddi3(uint64_t dividend, uint64_t divisor) {
    uint64_t rest;
    divideUnsigned(dividend, divisor, &rest);
    return rest;
}
int64_t __divdi3(int64_t dividend, int64_t divisor) {
    int64_t rest;
    return divideSigned<int64_t, uint64_t>(dividend, divisor, &rest);
}
int64_t __moddi3(int64_t dividend, int64_t divisor) {
    int64_t rest;
    divideSigned<int64_t, uint64_t>(dividend, divisor, &rest);
    return rest;
}
#endif

#if defined(__arm__)
// Copying, moving and clearing by the ARM run-time ABI's names, which the
// compiler calls where it knows that both ends are aligned to 4 or 8 bytes
// (copies and zeroed tables of vectors). __aeabi_memset takes the size
// before the value; none of them returns anything.
void __aeabi_memcpy(void* target, const void* source, size_t size) {
    memcpy(target, source, size);
}
void __aeabi_memcpy4(void* target, const void* source, size_t size) {
    memcpy(target, source, size);
}
void __aeabi_memcpy8(void* target, const void* source, size_t size) {
    memcpy(target, source, size);
}
void __aeabi_memmove(void* target, const void* source, size_t size) {
    memmove(target, source, size);
}
void __aeabi_memmove4(void* target, const void* source, size_t size) {
    memmove(target, source, size);
}
void __aeabi_memmove8(void* target, const void* source, size_t size) {
    memmove(target, source, size);
}
void __aeabi_memset(void* target, size_t size, int value) {
    memset(target, value, size);
}
void __aeabi_memset4(void* target, size_t size, int value) {
    memset(target, value, size);
}
void __aeabi_memset8(void* target, size_t size, int value) {
    memset(target, value, size);
}
void __aeabi_memclr(void* target, size_t size) {
    memset(target, 0, size);
}
void __aeabi_memclr4(void* target, size_t size) {
    memset(target, 0, size);
}
void __aeabi_memclr8(void* target, size_t size) {
    memset(target, 0, size);
}
#endif

#if defined(__arm__)
// Division on 32-bit ARM, by the ARM run-time ABI's names. The 32-bit
// "divmod" forms return the quotient in r0 and the remainder in r1: a
// 64-bit result with the quotient in its low half.
uint32_t __aeabi_uidiv(uint32_t dividend, uint32_t divisor) {
    uint32_t rest;
    return divideUnsigned(dividend, divisor, &rest);
}
int32_t __aeabi_idiv(int32_t dividend, int32_t divisor) {
    int32_t rest;
    return divideSigned<int32_t, uint32_t>(dividend, divisor, &rest);
}
uint64_t __aeabi_uidivmod(uint32_t dividend, uint32_t divisor) {
    uint32_t rest;
    const uint32_t quotient = divideUnsigned(dividend, divisor, &rest);
    return quotient | static_cast<uint64_t>(rest) << 32;
}
uint64_t __aeabi_idivmod(int32_t dividend, int32_t divisor) {
    int32_t rest;
    const int32_t quotient = divideSigned<int32_t, uint32_t>(dividend, divisor, &rest);
    return static_cast<uint32_t>(quotient) | static_cast<uint64_t>(static_cast<uint32_t>(rest))
                                                 << 32;
}

// The 64-bit forms return the quotient in r0:r1 and the remainder in
// r2:r3, which no C function returns: each is a few instructions that call
// the function below with a pointer to a stack slot for the remainder (the
// fifth argument, on the stack), then load the remainder into r2:r3. The
// stack stays 8-byte aligned.
uint64_t varnatheUnsignedDivide64(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    return divideUnsigned(dividend, divisor, remainder);
}
int64_t varnatheSignedDivide64(int64_t dividend, int64_t divisor, int64_t* remainder) {
    return divideSigned<int64_t, uint64_t>(dividend, divisor, remainder);
}

__attribute__((naked)) void __aeabi_uldivmod() {
    __asm__(
        "push {r4, lr}\n"
        "sub sp, sp, #16\n"
        "add r4, sp, #8\n"
        "str r4, [sp]\n"
        "bl varnatheUnsignedDivide64\n"
        "ldr r2, [sp, #8]\n"
        "ldr r3, [sp, #12]\n"
        "add sp, sp, #16\n"
        "pop {r4, pc}\n");
}
__attribute__((naked)) void __aeabi_ldivmod() {
    __asm__(
        "push {r4, lr}\n"
        "sub sp, sp, #16\n"
        "add r4, sp, #8\n"
        "str r4, [sp]\n"
        "bl varnatheSignedDivide64\n"
        "ldr r2, [sp, #8]\n"
        "ldr r3, [sp, #12]\n"
        "add sp, sp, #16\n"
        "pop {r4, pc}\n");
}
#endif

}  // extern "C"
