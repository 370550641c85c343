/*
 * Collects the raw cpuid and xgetbv answers once, then decides by bit tests alone. Both public
 * queries hand the same cached answers to a predicate, and the AVX-512 predicate starts from the
 * AVX2 one.
 */
#include "blur/x86/processor.h"

#include <cpuid.h>

namespace {
constexpr uint32_t osxsaveBit = 1u << 27;
constexpr uint32_t avxBit = 1u << 28;
constexpr uint32_t sseAndAvxState = 6u;
constexpr uint32_t avx2Bit = 1u << 5;
constexpr uint32_t avx512Bits = (1u << 16) | (1u << 30);
constexpr uint32_t avx512State = 0xE0u;

ProcessorAnswers askProcessor() {
    ProcessorAnswers answers{static_cast<uint32_t>(__get_cpuid_max(0, nullptr)), 0, 0, 0};
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (answers.largestLeaf >= 1) {
        __cpuid(1, eax, ebx, ecx, edx);
        answers.featuresEcx = ecx;
    }
    // Still 0 when leaf 1 is out of reach, so xgetbv is skipped there too.
    if ((answers.featuresEcx & osxsaveBit) != 0) {
        unsigned savedHigh = 0;
        __asm__("xgetbv" : "=a"(answers.savedStateLow), "=d"(savedHigh) : "c"(0));
    }
    if (answers.largestLeaf >= 7) {
        // Leaf 7 has subleaves: ecx must hold 0 on entry, which plain __cpuid does not set.
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        answers.extendedFeaturesEbx = ebx;
    }
    return answers;
}
}  // namespace

bool answersAllowAvx2(const ProcessorAnswers& answers) {
    // Both state bits must be set: a low word of 2 gives 2 & 6 = 2, not 6, and is refused.
    return answers.largestLeaf >= 7 && (answers.featuresEcx & osxsaveBit) != 0 &&
           (answers.featuresEcx & avxBit) != 0 &&
           (answers.savedStateLow & sseAndAvxState) == sseAndAvxState &&
           (answers.extendedFeaturesEbx & avx2Bit) != 0;
}

bool answersAllowAvx512(const ProcessorAnswers& answers) {
    return answersAllowAvx2(answers) && (answers.savedStateLow & avx512State) == avx512State &&
           (answers.extendedFeaturesEbx & avx512Bits) == avx512Bits;
}

namespace {
const ProcessorAnswers& processorAnswers() {
    // Initialised once, even if several threads make the first call together.
    static const ProcessorAnswers answers = askProcessor();
    return answers;
}
}  // namespace

bool processorRunsAvx2() {
    return answersAllowAvx2(processorAnswers());
}

bool processorRunsAvx512() {
    return answersAllowAvx512(processorAnswers());
}
