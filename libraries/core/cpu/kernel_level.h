// Which vector kernels run: the widest level that the build holds, the
// processor runs and nobody has capped. kanjiscan and kanjiprep choose their
// kernels by it, each in one place.
#pragma once

namespace kanji::cpu {

// In order: a level's processors run every lower level too.
enum class level { plain, sse2, avx2, avx512 };

// The widest level whose kernels this build holds (KANJI_KERNEL_CAP and the
// target's compiler).
constexpr level built()
{
#if KANJI_BUILT_AVX512
    return level::avx512;
#elif KANJI_BUILT_AVX2
    return level::avx2;
#elif KANJI_BUILT_SSE2
    return level::sse2;
#else
    return level::plain;
#endif
}

// What the processor says it runs (CPUID) and which vector state the system
// saves (XCR0): each instruction set that a level's kernels are compiled
// for, so that none runs where one of them would fault.
struct features {
    bool sse2 = false;
    bool popcnt = false;
    bool lzcnt = false;
    bool osxsave = false;
    bool avx = false;
    bool avx2 = false;
    bool bmi1 = false;
    bool bmi2 = false;
    bool avx512f = false;
    bool avx512bw = false;
    bool avx512vbmi = false;
    bool avx512vbmi2 = false;
    unsigned xcr0 = 0;
};

// The widest level those features run.
level level_of(const features& f);

// What the processor and the system run, asked on the first call only: in a
// virtual machine each CPUID leaves the machine, and the compiler's own check
// would ask at every program's start.
level processor();

// The level the kernels take: built(), the processor's and the cap, the
// lowest of the three. The cap is KANJI_KERNEL (plain, sse2, avx2, avx512)
// from the environment, so that one build measures each of its kernels,
// unless a test or fuzzer has set one with cap().
level chosen();

// Caps the level for the rest of the process; level::avx512 lifts the cap.
void cap(level l);

// "plain", "sse2", "avx2" or "avx512".
const char* name(level l);

// The level a name gives; false where the name is none of them.
bool level_named(const char* name, level& l);

} // namespace kanji::cpu
