// Whether this x86 processor, and the system under it, run the AVX2 path.
//
// AVX2 needs the instructions (cpuid leaf 7, EBX bit 5), the AVX and
// OSXSAVE bits of leaf 1 (ECX bits 28 and 27), and a system that saves
// both the SSE and the AVX registers on a task switch (XCR0 bits 1 and 2,
// read with xgetbv, which only exists where OSXSAVE is set). Without the
// last, the upper halves of the registers would be lost between two
// instructions of the blur.
//
// AVX-512 (the F and BW instructions, which the AVX-512 path is compiled
// for) needs all that AVX2 needs, since its file may use AVX2 instructions
// too, the AVX512F and AVX512BW bits of leaf 7 (EBX bits 16 and 30), and a
// system that also saves the opmask registers, the upper halves of
// registers 0 to 15 and registers 16 to 31 (XCR0 bits 5, 6 and 7).
#ifndef VARNATHE_BLUR_X86_PROCESSOR_H
#define VARNATHE_BLUR_X86_PROCESSOR_H

#include <cstdint>

// What the processor answers: cpuid's largest standard leaf, leaf 1's ECX,
// XCR0's low word (0 where OSXSAVE is clear and xgetbv may not run) and
// leaf 7's EBX (0 where the largest leaf is below 7).
struct ProcessorAnswers {
    uint32_t largestLeaf;
    uint32_t featuresEcx;
    uint32_t savedStateLow;
    uint32_t extendedFeaturesEbx;
};

// The decision over the answers alone: no instruction, no state.
bool answersAllowAvx2(const ProcessorAnswers& answers);

bool answersAllowAvx512(const ProcessorAnswers& answers);

// The decisions over this processor's answers, asked at the first call of
// either and kept as a constant for the life of the process: each cpuid
// may trap into a virtual machine's monitor.
bool processorRunsAvx2();
bool processorRunsAvx512();

#endif
