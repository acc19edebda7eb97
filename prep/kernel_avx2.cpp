// Compiled with AVX2 for this file alone, and called only where the
// processor has it (vector_kernel_available).
//
// Eight three-byte characters: bytes 0-11 in the low 128-bit lane, bytes
// 12-23 in the high one, so that one in-lane shuffle (vpshufb) puts each
// character's bytes b2 b1 b0 in a 32-bit lane of its own, and its code point
// is (x & 0x3F) | (x >> 2 & 0xFC0) | (x >> 4 & 0xF000). A pair is written
// lead byte first: each unit's two bytes swapped by a second shuffle.
#include "kernel_avx2.h"

#include <immintrin.h>

namespace kanjiprep {

namespace {

// A unit of code page 932 is a code from 0x8140 on (decode.h).
constexpr int least_code = 0x8140;

// Writes the units in the low 16 bits of the eight lanes of u as pairs.
inline void store_pairs(__m256i u, char*& w)
{
    // In each lane of 128 bits: byte 1 then byte 0 of each 32-bit unit.
    const __m256i swap = _mm256_setr_epi8(1, 0, 5, 4, 9, 8, 13, 12, -1, -1, -1, -1, -1, -1, -1, -1, //
                                          1, 0, 5, 4, 9, 8, 13, 12, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i pairs = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(u, swap), 0x08); // qwords 0 and 2
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm256_castsi256_si128(pairs));
    w += 16;
}

// Whether every 32-bit lane holds a code.
inline bool all_codes(__m256i u)
{
    const __m256i codes = _mm256_cmpgt_epi32(u, _mm256_set1_epi32(least_code - 1));
    return _mm256_movemask_epi8(codes) == -1;
}

} // namespace

bool vector_kernel_available()
{
    return __builtin_cpu_supports("avx2");
}

std::size_t threes_avx2(const unsigned char* data, std::size_t size, const std::uint16_t* units, char*& w)
{
    // Per lane, bytes 0-11: F0 keeps a first byte's top nibble (E0), C0 a
    // continuation's top bits (80); bytes 12-15 are not looked at.
    const __m256i mask = _mm256_setr_epi8(                                                        //
        -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0, 0, 0, 0,                   //
        -16, -64, -64, -16, -64, -64, -16, -64, -64, -16, -64, -64, 0, 0, 0, 0);                  //
    const __m256i want = _mm256_setr_epi8(                                                        //
        -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, 0, 0, 0, 0,           //
        -32, -128, -128, -32, -128, -128, -32, -128, -128, -32, -128, -128, 0, 0, 0, 0);          //
    const __m256i spread = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, //
                                            2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const auto* table = reinterpret_cast<const int*>(units);
    std::size_t i = 0;
    // 28 bytes readable: the high lane's load reaches 4 bytes past the run.
    while (size - i >= 28) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 12));
        const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        const __m256i shape = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, mask), want);
        if (_mm256_movemask_epi8(shape) != -1)
            break;
        const __m256i x = _mm256_shuffle_epi8(bytes, spread);
        const __m256i c = _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(x, _mm256_set1_epi32(0x3F)),
                            _mm256_and_si256(_mm256_srli_epi32(x, 2), _mm256_set1_epi32(0xFC0))),
            _mm256_and_si256(_mm256_srli_epi32(x, 4), _mm256_set1_epi32(0xF000)));
        // Below U+0800 a three-byte form is overlong, not a character.
        const __m256i wide = _mm256_cmpgt_epi32(c, _mm256_set1_epi32(0x7FF));
        if (_mm256_movemask_epi8(wide) != -1)
            break;
        const __m256i u = _mm256_and_si256(_mm256_i32gather_epi32(table, c, 2), _mm256_set1_epi32(0xFFFF));
        if (!all_codes(u))
            break;
        store_pairs(u, w);
        i += 24;
    }
    return i;
}

std::size_t ascii_avx2(const unsigned char* data, std::size_t size, const std::uint16_t* units, char*& w)
{
    const auto* table = reinterpret_cast<const int*>(units);
    std::size_t i = 0;
    while (size - i >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // 0x20-0x7E: above 0x1F and below 0x7F as signed bytes (0x80 and
        // above are negative).
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                                _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
        if (_mm_movemask_epi8(printable) != 0xFFFF)
            break;
        const __m256i first = _mm256_cvtepu8_epi32(bytes);
        const __m256i second = _mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8));
        const __m256i mask = _mm256_set1_epi32(0xFFFF);
        store_pairs(_mm256_and_si256(_mm256_i32gather_epi32(table, first, 2), mask), w);
        store_pairs(_mm256_and_si256(_mm256_i32gather_epi32(table, second, 2), mask), w);
        i += 16;
    }
    return i;
}

} // namespace kanjiprep
