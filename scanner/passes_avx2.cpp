// Built with AVX2 and BMI code generation; called only after the processor
// has been asked (kanji::cpu::chosen).
//
// A 16-bit lane holds one pair as a little-endian load reads it, trail << 8
// | lead. Per stretch of 1 KiB the kernel
// - while an odd pair would be news, keeps each byte position's least and
//   greatest value and tests them against the bounds of a double-byte
//   character once at the stretch's end (odd_bounds.h);
// - where some lead byte is from 0x88 on, packs the pairs of the kanji
//   region (a table of byte shuffles, one for each mask of eight lanes),
//   and looks the packed codes up in the live flags one stretch later, so
//   that the loads never wait for the stores just made: a gather of eight
//   32-bit words from the 512 bytes of flags, which stay in L1, for every
//   eight codes, a code's flag byte the low byte of its word. A gather costs
//   about as much for one lane as for eight: packed, a text of kanji and
//   kana takes a third of the gathers or fewer.
#include <immintrin.h>

#include <algorithm>

#include "lookup.h"
#include "odd_bounds.h"
#include "passes.h"

namespace kanjiscan {

namespace {

inline __m256i lanes_of(unsigned value)
{
    return _mm256_set1_epi16(static_cast<short>(value));
}

// All ones in the lanes whose pair lies in the kanji region. With the bytes
// swapped, lead << 8 | trail, the region is the one range 0x8840 to 0x98FF.
inline __m256i region_lanes(__m256i pairs)
{
    constexpr unsigned low = kanji_lead_low << 8 | kanji_trail_low;
    constexpr unsigned high = kanji_lead_high << 8 | 0xFF;
    const __m256i code = _mm256_or_si256(_mm256_slli_epi16(pairs, 8), _mm256_srli_epi16(pairs, 8));
    const __m256i above_low = _mm256_sub_epi16(code, lanes_of(low));
    return _mm256_cmpeq_epi16(_mm256_min_epu16(above_low, lanes_of(high - low)), above_low);
}

// For each mask of eight 16-bit lanes, the byte shuffle that moves the
// lanes of the mask to the front, in order.
struct pack_table {
    alignas(16) unsigned char shuffle[256][16];
};

constexpr pack_table make_pack_table()
{
    pack_table t{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned n = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((m >> lane & 1) != 0) {
                t.shuffle[m][2 * n] = static_cast<unsigned char>(2 * lane);
                t.shuffle[m][2 * n + 1] = static_cast<unsigned char>(2 * lane + 1);
                ++n;
            }
        }
        for (unsigned i = 2 * n; i < 16; ++i)
            t.shuffle[m][i] = 0x80;
    }
    return t;
}

constexpr pack_table packing = make_pack_table();

// Writes the pairs of the region lanes to out, in order; returns how many.
inline unsigned pack(__m256i pairs, __m256i region, std::uint16_t* out)
{
    const unsigned lanes = _pext_u32(static_cast<unsigned>(_mm256_movemask_epi8(region)), 0x55555555u);
    const unsigned low = lanes & 0xFF;
    const unsigned high = lanes >> 8;
    const __m128i first =
        _mm_shuffle_epi8(_mm256_castsi256_si128(pairs),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(packing.shuffle[low])));
    const __m128i second =
        _mm_shuffle_epi8(_mm256_extracti128_si256(pairs, 1),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(packing.shuffle[high])));
    const auto n = static_cast<unsigned>(__builtin_popcount(low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), second);
    return n + static_cast<unsigned>(__builtin_popcount(high));
}

// Nonzero where one of count (1 to 8) packed codes has its live flag set.
inline __m256i live_hits(const std::uint8_t* live, const std::uint16_t* codes, unsigned count)
{
    const __m256i pairs = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes)));
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)),
                                             _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    // The flag's byte, (lead - 0x88) * 24 + trail / 8, at most 415, and its
    // bit, trail % 8.
    const __m256i lead =
        _mm256_sub_epi32(_mm256_and_si256(pairs, _mm256_set1_epi32(0xFF)), _mm256_set1_epi32(kanji_lead_low));
    const __m256i trail = _mm256_srli_epi32(pairs, 8);
    const __m256i index =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(lead, 4), _mm256_slli_epi32(lead, 3)),
                         _mm256_srli_epi32(trail, 3));
    const __m256i words = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(),
                                                      reinterpret_cast<const int*>(live), index, lanes, 1);
    return _mm256_and_si256(_mm256_srlv_epi32(words, _mm256_and_si256(trail, _mm256_set1_epi32(7))),
                            _mm256_set1_epi32(1));
}

// Whether a stretch holds an odd pair, from the least and greatest value of
// each byte position (odd_bounds.h).
struct odd_test {
    __m256i least = _mm256_set1_epi8(-1);
    __m256i greatest = _mm256_setzero_si256();
    __m256i trail_7f = _mm256_set1_epi8(-1);

    void add(__m256i pairs)
    {
        const __m256i crlf = _mm256_cmpeq_epi16(pairs, lanes_of(odd_bounds::crlf));
        const __m256i x = _mm256_blendv_epi8(_mm256_xor_si256(pairs, lanes_of(odd_bounds::lead_flip)),
                                             lanes_of(odd_bounds::lower), crlf);
        least = _mm256_min_epu8(least, x);
        greatest = _mm256_max_epu8(greatest, x);
        trail_7f = _mm256_min_epu8(trail_7f, _mm256_xor_si256(x, _mm256_set1_epi8(0x7F)));
    }
    bool any() const
    {
        const __m256i in_bounds = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_max_epu8(least, lanes_of(odd_bounds::lower)), least),
            _mm256_cmpeq_epi8(_mm256_min_epu8(greatest, lanes_of(odd_bounds::upper)), greatest));
        return _mm256_movemask_epi8(in_bounds) != -1 ||
               _mm256_movemask_epi8(_mm256_cmpeq_epi8(trail_7f, _mm256_setzero_si256())) != 0;
    }
};

// Whether some lead byte (the even bytes) of top reaches low.
inline bool some_lead_from(__m256i top, unsigned low)
{
    const __m256i bound = _mm256_set1_epi8(static_cast<char>(low));
    return (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(top, bound), top))) &
            0x55555555u) != 0;
}

// Passes over stretches of the given size, as pass_misses_avx2 does.
template <bool marks, std::size_t stretch_size>
std::size_t pass(const std::uint8_t* live, const unsigned char* data, std::size_t size)
{
    // Two buffers of packed codes: a stretch's codes are looked up while the
    // next stretch is packed.
    alignas(32) std::uint16_t codes[2][stretch_size / 2 + 16];
    unsigned pending = 0; // codes of the stretch before, in codes[(s + 1) % 2]
    auto hit_before = [&](std::size_t s) {
        const std::uint16_t* before = codes[(s + 1) % 2];
        __m256i hits = _mm256_setzero_si256();
        for (unsigned k = 0; k < pending; k += 8)
            hits = _mm256_or_si256(hits, live_hits(live, before + k, std::min(pending - k, 8u)));
        return !_mm256_testz_si256(hits, hits);
    };
    std::size_t s = 0;
    for (; (s + 1) * stretch_size <= size; ++s) {
        const unsigned char* stretch = data + s * stretch_size;
        odd_test odd;
        __m256i top = _mm256_setzero_si256();
        for (std::size_t v = 0; v < stretch_size; v += 32) {
            const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stretch + v));
            if constexpr (marks)
                odd.add(pairs);
            else
                top = _mm256_max_epu8(top, pairs);
        }
        // Only lead bytes from 0x88 on can start a pair of the region: with
        // none in a stretch (kana, punctuation), there is nothing to pack.
        // While the marks stand, the odd test's greatest values tell it (a
        // lead byte out of its ranges is an odd pair that ends the pass).
        const bool some_region = marks ? some_lead_from(odd.greatest, kanji_lead_low ^ odd_bounds::lead_flip)
                                       : some_lead_from(top, kanji_lead_low);
        unsigned n = 0;
        if (some_region) {
            std::uint16_t* packed = codes[s % 2];
            for (std::size_t v = 0; v < stretch_size; v += 32) {
                const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stretch + v));
                n += pack(pairs, region_lanes(pairs), packed + n);
            }
        }
        if (s > 0 && hit_before(s))
            return (s - 1) * stretch_size;
        if (marks && odd.any())
            return s * stretch_size;
        pending = n;
    }
    if (s > 0 && hit_before(s))
        return (s - 1) * stretch_size;
    return s * stretch_size;
}

} // namespace

std::size_t pass_misses_avx2(const std::uint8_t* live, const unsigned char* data, std::size_t size,
                             bool marks)
{
    return marks ? pass<true, vector_stretch>(live, data, size)
                 : pass<false, vector_stretch>(live, data, size);
}

std::size_t pass_misses_avx2_fine(const std::uint8_t* live, const unsigned char* data, std::size_t size,
                                  bool marks)
{
    return marks ? pass<true, vector_step>(live, data, size) : pass<false, vector_step>(live, data, size);
}

} // namespace kanjiscan
