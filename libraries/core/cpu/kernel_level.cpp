#include "cpu/kernel_level.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define KANJI_X86_CPUID 1
#endif

namespace kanji::cpu {

namespace {

features ask_processor()
{
    features f;
#ifdef KANJI_X86_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return f;
    f.sse2 = (d & bit_SSE2) != 0;
    f.popcnt = (c & bit_POPCNT) != 0;
    f.osxsave = (c & bit_OSXSAVE) != 0;
    f.avx = (c & bit_AVX) != 0;
    // LZCNT is an extended leaf's bit (AMD's ABM, which Intel took over).
    if (__get_cpuid(0x80000001, &a, &b, &c, &d) != 0)
        f.lzcnt = (c & (1u << 5)) != 0;
    if (f.osxsave) {
        unsigned low = 0, high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        f.xcr0 = low;
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) {
        f.avx2 = (b & bit_AVX2) != 0;
        f.bmi1 = (b & bit_BMI) != 0;
        f.bmi2 = (b & bit_BMI2) != 0;
        f.avx512f = (b & bit_AVX512F) != 0;
        f.avx512bw = (b & bit_AVX512BW) != 0;
        f.avx512vbmi = (c & bit_AVX512VBMI) != 0;
        f.avx512vbmi2 = (c & bit_AVX512VBMI2) != 0;
    }
#endif
    return f;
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

level level_of(const features& f)
{
    if (!f.sse2)
        return level::plain;
    // The system must save the vector state it is asked to: SSE and AVX
    // (XCR0 bits 1, 2), and for AVX-512 the mask registers and both halves
    // of the 32 ZMM registers (bits 5, 6, 7). Both wider levels' kernels
    // are compiled with POPCNT, LZCNT, BMI1 and BMI2 as well.
    if (!f.osxsave || (f.xcr0 & 0x6) != 0x6 || !f.avx || !f.avx2 || !f.bmi1 || !f.bmi2 || !f.popcnt ||
        !f.lzcnt)
        return level::sse2;
    if ((f.xcr0 & 0xE6) == 0xE6 && f.avx512f && f.avx512bw && f.avx512vbmi && f.avx512vbmi2)
        return level::avx512;
    return level::avx2;
}

level processor()
{
    static const level l = level_of(ask_processor());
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
