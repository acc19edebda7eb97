// What the processor offers the vector kernels, asked only when a kernel is
// first wanted: the compiler's own check (__builtin_cpu_supports) asks at
// every program's start, and in a virtual machine each CPUID it runs leaves
// the machine; a 4 KiB text took 2% longer for it.
#include "platform.h"

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define KANJI_X86_CPUID 1
#endif

namespace kanjiio::platform {

bool has_avx512_vbmi2()
{
#ifdef KANJI_X86_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0)
        return false;
    // The system must save the vector state: SSE, AVX, the mask registers
    // and both halves of the 32 ZMM registers (XCR0 bits 1, 2, 5, 6, 7).
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0xE6) != 0xE6)
        return false;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
        return false;
    return (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0 && (c & bit_AVX512VBMI) != 0 &&
           (c & bit_AVX512VBMI2) != 0;
#else
    return false;
#endif
}

} // namespace kanjiio::platform
