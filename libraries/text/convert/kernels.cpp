/*
 * Keeps one constant table of conversion routines and picks from it by a linear scan. The build's
 * macros settle which vector rows exist, while the plain rows are in every build. Callers get a
 * view of the table or pointers into it, which stay valid for the whole run.
 */
#include "convert/kernels.h"

namespace kanji::convert {

namespace {

using kanji::cpu::level;

constexpr kernel_row rows[] = {
    {"utf8_plain", encodings::encoding::utf8, level::plain, utf8_plain, 0},
    {"utf16le_plain", encodings::encoding::utf16le, level::plain, utf16le_plain, 0},
    {"utf16be_plain", encodings::encoding::utf16be, level::plain, utf16be_plain, 0},
    {"shift_jis_plain", encodings::encoding::shift_jis, level::plain, shift_jis_plain, 0},
    {"euc_jp_plain", encodings::encoding::euc_jp, level::plain, ascii_plain, 0},
    {"iso_2022_jp_plain", encodings::encoding::iso_2022_jp, level::plain, ascii_plain, 0},
#if KANJI_BUILT_SSE2
    {"utf8_blocks_sse2", encodings::encoding::utf8, level::sse2, utf8_blocks_sse2, utf8_block_size},
    {"utf16le_blocks_sse2", encodings::encoding::utf16le, level::sse2, utf16le_blocks_sse2, utf16_block_size},
    {"utf16be_blocks_sse2", encodings::encoding::utf16be, level::sse2, utf16be_blocks_sse2, utf16_block_size},
#endif
#if KANJI_BUILT_AVX2
    {"utf8_blocks_avx2", encodings::encoding::utf8, level::avx2, utf8_blocks_avx2, utf8_block_size},
    {"utf16le_blocks_avx2", encodings::encoding::utf16le, level::avx2, utf16le_blocks_avx2, utf16_block_size},
    {"utf16be_blocks_avx2", encodings::encoding::utf16be, level::avx2, utf16be_blocks_avx2, utf16_block_size},
#endif
#if KANJI_BUILT_AVX512
    {"utf8_blocks_avx512", encodings::encoding::utf8, level::avx512, utf8_blocks_avx512, utf8_block_size},
#endif
};

} // namespace

std::span<const kernel_row> kernel_table()
{
    return rows;
}

// The processor is not asked here, so at_most must not exceed what it can run. With all rows
// built, UTF-8 at avx2 takes the sse2 row, replaces it with avx2 and skips avx512.
kernel_choice choose_kernels(encodings::encoding e, std::optional<level> at_most)
{
    kernel_choice c;
    if (!at_most)
        return c;
    for (const kernel_row& r : rows) {
        if (r.e != e || r.level > *at_most)
            continue;
        // Comparing levels keeps the choice independent of row order; an encoding without vector
        // rows leaves block null.
        if (r.level == level::plain)
            c.scalar = &r;
        else if (c.block == nullptr || r.level > c.block->level)
            c.block = &r;
    }
    return c;
}

} // namespace kanji::convert
