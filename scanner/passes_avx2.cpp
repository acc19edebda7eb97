// Built with AVX2 and BMI code generation; called only after the processor
// has been asked (kanji::cpu::chosen).
//
// A 16-bit lane holds one pair as a little-endian load reads it, trail << 8
// | lead. Per stretch of 1 KiB the kernel
// - while an odd pair would be news, keeps each byte position's least and
//   greatest value and tests them against the bounds of a double-byte
//   character once at the stretch's end (odd_bounds.h);
// - where some lead byte is from 0x88 on, looks the pairs of the kanji
//   region of each vector that holds one up in the live flags: two gathers
//   of eight 32-bit words from the 512 bytes of flags, which stay in L1, a
//   pair's flag byte the low byte of its word. A vector without such a pair
//   (kana, punctuation) costs no gather.
#include <immintrin.h>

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

// Nonzero where a lane of region (all ones or zero) holds a pair whose live
// flag is set.
inline __m256i live_hits(const std::uint8_t* live, __m256i pairs, __m256i region)
{
    // lead - 0x88 in the low byte and the trail byte in the high one; then
    // trail / 8 in the high one; then the flag's byte,
    // (lead - 0x88) * 24 + trail / 8, at most 415, and the flag's bit.
    const __m256i rel = _mm256_sub_epi16(pairs, lanes_of(kanji_lead_low));
    const __m256i parts = _mm256_blendv_epi8(_mm256_srli_epi16(rel, 3), rel, lanes_of(0x00FF));
    const __m256i index = _mm256_maddubs_epi16(parts, lanes_of(1 << 8 | 24));
    const __m256i bit = _mm256_and_si256(_mm256_srli_epi16(rel, 8), lanes_of(7));
    // The even lanes are the low halves of the 32-bit words, the odd ones
    // the high halves; a gather's mask is each word's top bit, and a lane
    // left out of it is not read.
    const __m256i low_half = _mm256_set1_epi32(0xFFFF);
    const auto* base = reinterpret_cast<const int*>(live);
    const __m256i even = _mm256_mask_i32gather_epi32(
        _mm256_setzero_si256(), base, _mm256_and_si256(index, low_half), _mm256_slli_epi32(region, 16), 1);
    const __m256i odd =
        _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, _mm256_srli_epi32(index, 16), region, 1);
    return _mm256_and_si256(_mm256_or_si256(_mm256_srlv_epi32(even, _mm256_and_si256(bit, low_half)),
                                            _mm256_srlv_epi32(odd, _mm256_srli_epi32(bit, 16))),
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
        if (marks && odd.any())
            break;
        // Only lead bytes from 0x88 on can start a pair of the region: with
        // none in a stretch (kana, punctuation), there is nothing to look up.
        const bool some_region = marks ? some_lead_from(odd.greatest, kanji_lead_low ^ odd_bounds::lead_flip)
                                       : some_lead_from(top, kanji_lead_low);
        if (!some_region)
            continue;
        __m256i hits = _mm256_setzero_si256();
        for (std::size_t v = 0; v < stretch_size; v += 32) {
            const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stretch + v));
            const __m256i region = region_lanes(pairs);
            if (!_mm256_testz_si256(region, region))
                hits = _mm256_or_si256(hits, live_hits(live, pairs, region));
        }
        if (!_mm256_testz_si256(hits, hits))
            break;
    }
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
