#include "kernel_level.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define KANJI_X86_CPUID 1
#endif

namespace kanji::cpu {

namespace {

level ask_processor()
{
#ifdef KANJI_X86_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return level::plain;
    if ((d & bit_SSE2) == 0)
        return level::plain;
    if ((c & bit_OSXSAVE) == 0)
        return level::sse2;
    // The system must save the vector state it is asked to: SSE and AVX
    // (XCR0 bits 1, 2), and for AVX-512 the mask registers and both halves
    // of the 32 ZMM registers (bits 5, 6, 7).
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0x6) != 0x6 || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
        return level::sse2;
    if ((b & bit_AVX2) == 0 || (b & bit_BMI) == 0 || (b & bit_BMI2) == 0)
        return level::sse2;
    if ((low & 0xE6) == 0xE6 && (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0 &&
        (c & bit_AVX512VBMI) != 0 && (c & bit_AVX512VBMI2) != 0)
        return level::avx512;
    return level::avx2;
#else
    return level::plain;
#endif
}

level lower(level a, level b)
{
    return a < b ? a : b;
}

level from_environment()
{
    level l = level::avx512;
    const char* wanted = std::getenv("KANJI_KERNEL");
    if (wanted != nullptr && !level_named(wanted, l))
        l = level::avx512;
    return l;
}

std::atomic<int> the_cap{-1};

} // namespace

level processor()
{
    static const level l = ask_processor();
    return l;
}

level chosen()
{
    int c = the_cap.load(std::memory_order_relaxed);
    if (c < 0) {
        c = static_cast<int>(from_environment());
        int unset = -1;
        the_cap.compare_exchange_strong(unset, c, std::memory_order_relaxed);
        c = the_cap.load(std::memory_order_relaxed);
    }
    return lower(lower(built(), processor()), static_cast<level>(c));
}

void cap(level l)
{
    the_cap.store(static_cast<int>(l), std::memory_order_relaxed);
}

const char* name(level l)
{
    switch (l) {
    case level::plain: return "plain";
    case level::sse2: return "sse2";
    case level::avx2: return "avx2";
    case level::avx512: return "avx512";
    }
    return "plain";
}

bool level_named(const char* text, level& l)
{
    for (level each : {level::plain, level::sse2, level::avx2, level::avx512}) {
        if (std::strcmp(text, name(each)) == 0) {
            l = each;
            return true;
        }
    }
    return false;
}

} // namespace kanji::cpu
