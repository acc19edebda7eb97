// The UTF-16 block kernel with AVX2: a block's ASCII units take their pairs
// from the tables held in registers, 32 at a time, and only its other units
// are looked up one by one; the pairs are then stored whole, or packed where
// a CR LF drops its LF.
#include <bit>
#include <cstring>
#include <immintrin.h>

#include "convert/avx2_pairs.h"
#include "convert/block_pairs.h"
#include "convert/kernels.h"

namespace kanji::convert {

namespace {

template <bool big_endian> inline __m256i units_at(const unsigned char* p)
{
    const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    if constexpr (!big_endian)
        return u;
    const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5,
                                          4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    return _mm256_shuffle_epi8(u, swap);
}

// 32 units' 16-bit lanes, a and b, as 32 bytes in order, each unit's lane
// -1 or 0 made a byte of the same (packs), or its low byte (packus after
// the mask).
inline __m256i in_order(__m256i packed)
{
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

template <bool big_endian>
std::size_t blocks(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                   bool& after_cr)
{
    const avx2::ascii_tables tables = avx2::ascii_tables_of(pairs);
    alignas(32) std::uint16_t units[32];
    alignas(32) std::uint16_t block_pairs[32];
    return each_block(
        data, size, utf16_block_size, w, after_cr, [&](const unsigned char* p, char*& o, bool& cr_before) {
            const __m256i a = units_at<big_endian>(p);
            const __m256i b = units_at<big_endian>(p + 32);
            const auto bits = [](__m256i x, __m256i y) {
                return static_cast<std::uint32_t>(_mm256_movemask_epi8(in_order(_mm256_packs_epi16(x, y))));
            };
            const auto is = [](__m256i x, int c) {
                return _mm256_cmpeq_epi16(x, _mm256_set1_epi16(static_cast<short>(c)));
            };
            const __m256i ascii_mask = _mm256_set1_epi16(static_cast<short>(0xFF80));
            const auto ascii = [&](__m256i x) {
                return _mm256_cmpeq_epi16(_mm256_and_si256(x, ascii_mask), _mm256_setzero_si256());
            };
            const std::uint32_t cr = bits(is(a, '\r'), is(b, '\r'));
            const std::uint32_t lf = bits(is(a, '\n'), is(b, '\n'));
            const std::uint32_t others = ~bits(ascii(a), ascii(b));
            const __m256i low_bytes = in_order(_mm256_packus_epi16(
                _mm256_and_si256(a, _mm256_set1_epi16(0xFF)), _mm256_and_si256(b, _mm256_set1_epi16(0xFF))));
            __m256i first, second;
            avx2::look_up_ascii(tables, low_bytes, first, second);
            const std::uint32_t left = avx2::left_bits(first);
            avx2::store_pairs(block_pairs, first, second);
            std::uint32_t marks = 0;
            if (others != 0) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(units), a);
                _mm256_store_si256(reinterpret_cast<__m256i*>(units + 16), b);
                for (std::uint32_t t = others; t != 0; t &= t - 1) {
                    const unsigned k = static_cast<unsigned>(std::countr_zero(t));
                    const std::uint16_t pair = pairs[units[k]];
                    block_pairs[k] = pair;
                    marks |= encodings::left_mark(pair);
                }
            }
            if ((left & ~others) != 0 || marks >> 31 != 0)
                return std::size_t{0};
            avx2::put_taken(block_pairs, written(lf, cr, cr_before), o);
            cr_before = ends_with(cr);
            return utf16_block_size;
        });
}

} // namespace

std::size_t utf16le_blocks_avx2(const unsigned char* data, std::size_t size, const std::uint16_t* pairs,
                                char*& w, bool& after_cr)
{
    return blocks<false>(data, size, pairs, w, after_cr);
}

std::size_t utf16be_blocks_avx2(const unsigned char* data, std::size_t size, const std::uint16_t* pairs,
                                char*& w, bool& after_cr)
{
    return blocks<true>(data, size, pairs, w, after_cr);
}

} // namespace kanji::convert
