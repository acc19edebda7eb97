// What the AVX2 block kernels share: the ASCII characters' pairs looked up
// 32 at a time in registers, and a block's pairs packed in the characters'
// order. Included only where AVX2 is built.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <immintrin.h>

#include "encodings/units.h"

namespace kanji::convert::avx2 {

// The first and the second bytes of the 128 ASCII pairs, 16 a table, each
// table in both halves of its register for the byte shuffles.
struct ascii_tables {
    __m256i first[8];
    __m256i second[8];
};

inline ascii_tables ascii_tables_of(const std::uint16_t* pairs)
{
    // Within each half, the even bytes (first) before the odd ones (second).
    const __m256i split = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6,
                                           8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    ascii_tables t;
    for (unsigned k = 0; k < 8; ++k) {
        const __m256i sixteen =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 16 * k)), split);
        // 64-bit quarters: first 0-7, second 0-7, first 8-15, second 8-15.
        const __m256i firsts = _mm256_permute4x64_epi64(sixteen, 0x88);  // quarters 0, 2, 0, 2
        const __m256i seconds = _mm256_permute4x64_epi64(sixteen, 0xDD); // quarters 1, 3, 1, 3
        t.first[k] = firsts;
        t.second[k] = seconds;
    }
    return t;
}

// The pairs' bytes of 32 bytes below 0x80 (0 for the others): table k
// answers for 16k-16k+15, whose index the saturating add keeps below 0x80,
// and every other byte's above it, which the shuffle makes 0.
inline void look_up_ascii(const ascii_tables& t, __m256i bytes, __m256i& first, __m256i& second)
{
    first = _mm256_setzero_si256();
    second = _mm256_setzero_si256();
    for (int k = 0; k < 8; ++k) {
        const __m256i index = _mm256_adds_epu8(
            _mm256_sub_epi8(bytes, _mm256_set1_epi8(static_cast<char>(16 * k))), _mm256_set1_epi8(0x70));
        first = _mm256_or_si256(first, _mm256_shuffle_epi8(t.first[k], index));
        second = _mm256_or_si256(second, _mm256_shuffle_epi8(t.second[k], index));
    }
}

// A bit for each of 32 first bytes that the kernels leave to the converter.
inline std::uint32_t left_bits(__m256i first)
{
    const __m256i taken =
        _mm256_cmpeq_epi8(_mm256_max_epu8(first, _mm256_set1_epi8(encodings::first_taken)), first);
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(taken));
}

// Stores the 32 pairs of first and second bytes at to, in order.
inline void store_pairs(std::uint16_t* to, __m256i first, __m256i second)
{
    const __m256i low = _mm256_unpacklo_epi8(first, second);  // pairs 0-7, 16-23
    const __m256i high = _mm256_unpackhi_epi8(first, second); // pairs 8-15, 24-31
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 16), _mm256_permute2x128_si256(low, high, 0x31));
}

// For each mask of 8 pairs, the byte shuffle that moves its pairs to the
// front.
struct pack_orders {
    alignas(16) unsigned char order[256][16];
};

constexpr pack_orders make_pack_orders()
{
    pack_orders p{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned n = 0;
        for (unsigned k = 0; k < 8; ++k) {
            if (m >> k & 1) {
                p.order[m][2 * n] = static_cast<unsigned char>(2 * k);
                p.order[m][2 * n + 1] = static_cast<unsigned char>(2 * k + 1);
                ++n;
            }
        }
        for (; n < 8; ++n)
            p.order[m][2 * n] = p.order[m][2 * n + 1] = 0x80;
    }
    return p;
}

inline constexpr pack_orders pack = make_pack_orders();

// Writes the pairs of places whose bits are set in taken, from pairs[],
// at o, and moves o past them; writes up to 16 bytes beyond them.
template <typename Bits> inline void put_taken(const std::uint16_t* pairs, Bits taken, char*& o)
{
    if (taken == static_cast<Bits>(~Bits{0})) {
        for (std::size_t k = 0; k < sizeof(Bits) * 8; k += 16)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 2 * k),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + k)));
        o += 2 * sizeof(Bits) * 8;
        return;
    }
    for (unsigned k = 0; k < sizeof(Bits) * 8; k += 8) {
        const unsigned m = static_cast<unsigned>(taken >> k) & 0xFF;
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + k));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(o),
            _mm_shuffle_epi8(eight, _mm_load_si128(reinterpret_cast<const __m128i*>(pack.order[m]))));
        o += 2 * std::popcount(m);
    }
}

} // namespace kanji::convert::avx2
