// Prints the kernel levels of this build, the processor's, and the level the
// programs choose (KANJI_KERNEL included), one line each, for run_bench.py.
#include <cstdio>
#include <initializer_list>

#include "cpu/kernel_level.h"

int main()
{
    using kanji::cpu::level;
    std::printf("built:");
    for (const level l : {level::plain, level::sse2, level::avx2, level::avx512}) {
        if (l <= kanji::cpu::built())
            std::printf(" %s", kanji::cpu::name(l));
    }
    std::printf("\nprocessor: %s\nchosen: %s\n", kanji::cpu::name(kanji::cpu::processor()),
                kanji::cpu::name(kanji::cpu::chosen()));
    return 0;
}
