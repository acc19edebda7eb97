// The processor check against the instruction sets the kernels are compiled
// for, as the build lists them: a processor that lacks any one of a level's
// must not get that level, or its kernels would fault.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cpu/kernel_level.h"

namespace {

using kanji::cpu::features;
using kanji::cpu::level;

features everything()
{
    features f;
    for (bool* b : {&f.sse2, &f.popcnt, &f.lzcnt, &f.osxsave, &f.avx, &f.avx2, &f.bmi1, &f.bmi2, &f.avx512f,
                    &f.avx512bw, &f.avx512vbmi, &f.avx512vbmi2})
        *b = true;
    f.xcr0 = 0xE7; // x87, SSE, AVX, the mask and both ZMM states
    return f;
}

// The feature a compiler flag turns on, or none for one the check does not
// know.
bool features::*feature_of(const std::string& flag)
{
    static const std::vector<std::pair<std::string, bool features::*>> flags = {
        {"-mavx2", &features::avx2},
        {"-mbmi", &features::bmi1},
        {"-mbmi2", &features::bmi2},
        {"-mpopcnt", &features::popcnt},
        {"-mlzcnt", &features::lzcnt},
        {"-mavx512f", &features::avx512f},
        {"-mavx512bw", &features::avx512bw},
        {"-mavx512vbmi", &features::avx512vbmi},
        {"-mavx512vbmi2", &features::avx512vbmi2},
    };
    for (const auto& [name, member] : flags) {
        if (name == flag)
            return member;
    }
    return nullptr;
}

TEST(KernelLevel, EachInstructionSetALevelIsCompiledForIsAskedFor)
{
    ASSERT_EQ(kanji::cpu::level_of(everything()), level::avx512);
    for (const auto& [l, list] : {std::pair{level::avx2, std::string(KANJI_FLAGS_AVX2)},
                                  std::pair{level::avx512, std::string(KANJI_FLAGS_AVX512)}}) {
        std::istringstream flags(list);
        std::string flag;
        while (flags >> flag) {
            const auto member = feature_of(flag);
            ASSERT_NE(member, nullptr) << kanji::cpu::name(l) << "'s kernels are compiled with " << flag
                                       << ", which the processor check does not ask for";
            features f = everything();
            f.*member = false;
            EXPECT_LT(kanji::cpu::level_of(f), l) << "without " << flag;
        }
    }
}

TEST(KernelLevel, WhatTheSystemSavesAndTheBaseline)
{
    struct row {
        const char* what;
        features f;
        level expected;
    };
    std::vector<row> rows;
    const auto with = [](auto change) {
        features f = everything();
        change(f);
        return f;
    };
    rows.push_back({"no SSE2", with([](features& f) { f.sse2 = false; }), level::plain});
    rows.push_back({"no AVX", with([](features& f) { f.avx = false; }), level::sse2});
    rows.push_back({"no XSAVE for the system", with([](features& f) { f.osxsave = false; }), level::sse2});
    rows.push_back({"no AVX state saved", with([](features& f) { f.xcr0 = 0x3; }), level::sse2});
    rows.push_back({"no ZMM state saved", with([](features& f) { f.xcr0 = 0x7; }), level::avx2});
    rows.push_back(
        {"the upper ZMM registers not saved", with([](features& f) { f.xcr0 = 0x67; }), level::avx2});
    for (const row& r : rows)
        EXPECT_EQ(kanji::cpu::level_of(r.f), r.expected) << r.what;
}

} // namespace
