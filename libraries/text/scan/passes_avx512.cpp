// Built with AVX-512 BW, VBMI and VBMI2 code generation; called only after
// the processor has been asked (kanji::cpu::chosen).
//
// A 16-bit lane holds one pair as a little-endian load reads it, trail << 8
// | lead. Per stretch of 1 KiB the kernel
// - while an odd pair would be news, keeps each byte position's least and
//   greatest value and tests them against the bounds of a double-byte
//   character once at the stretch's end;
// - where some lead byte is from 0x88 on, packs the pairs of the kanji region
//   (vpcompressw), and looks the packed codes up in the live flags one
//   stretch later, so that the loads never wait for the stores just made:
//   four 128-byte table lookups (vpermi2b) over the 512 bytes of flags, held
//   in registers, give each code's byte.
#include "scan/passes.h"

#include <immintrin.h>

#include "scan/lookup.h"
#include "scan/odd_bounds.h"

namespace kanji::scan {

namespace {

inline __m512i lanes_of(unsigned value)
{
    return _mm512_set1_epi16(static_cast<short>(value));
}

// The lanes whose pair lies in the kanji region. With the bytes swapped,
// lead << 8 | trail, the region is the one range 0x8840 to 0x98FF.
inline __mmask32 region_lanes(__m512i pairs)
{
    constexpr unsigned low = kanji_lead_low << 8 | kanji_trail_low;
    constexpr unsigned high = kanji_lead_high << 8 | 0xFF;
    const __m512i code = _mm512_shldi_epi16(pairs, pairs, 8);
    return _mm512_cmple_epu16_mask(_mm512_sub_epi16(code, lanes_of(low)), lanes_of(high - low));
}

// The 512 bytes of live flags, as four tables of 128 bytes.
struct live_table {
    __m512i part[8];
};

live_table load_live(const std::uint8_t* live)
{
    live_table t;
    for (int i = 0; i < 8; ++i)
        t.part[i] = _mm512_loadu_si512(live + 64 * i);
    return t;
}

// Among lanes, those whose pair (in the region) has its live flag set.
inline __mmask32 live_lanes(const live_table& t, __m512i pairs, __mmask32 lanes)
{
    // lead - 0x88 in the low byte and the trail byte in the high one; then
    // trail / 8 in the high one; then the flag's byte,
    // (lead - 0x88) * 24 + trail / 8, at most 415.
    const __m512i rel = _mm512_sub_epi16(pairs, lanes_of(kanji_lead_low));
    const __m512i parts = _mm512_ternarylogic_epi32(lanes_of(0x00FF), rel, _mm512_srli_epi16(rel, 3), 0xCA);
    const __m512i index = _mm512_maddubs_epi16(parts, lanes_of(1 << 8 | 24));
    // Index bits 0-6 choose a byte of a table, bits 7 and 8 the table.
    const __m512i r0 = _mm512_permutex2var_epi8(t.part[0], index, t.part[1]);
    const __m512i r1 = _mm512_permutex2var_epi8(t.part[2], index, t.part[3]);
    const __m512i r2 = _mm512_permutex2var_epi8(t.part[4], index, t.part[5]);
    const __m512i r3 = _mm512_permutex2var_epi8(t.part[6], index, t.part[7]);
    const __mmask32 b7 = _mm512_test_epi16_mask(index, lanes_of(0x80));
    const __mmask32 b8 = _mm512_test_epi16_mask(index, lanes_of(0x100));
    const __m512i flags =
        _mm512_mask_blend_epi16(b8, _mm512_mask_blend_epi16(b7, r0, r1), _mm512_mask_blend_epi16(b7, r2, r3));
    // Bit trail % 8 of the byte, which stands in the lane's low byte.
    const __m512i bit =
        _mm512_sllv_epi16(lanes_of(1), _mm512_and_si512(_mm512_srli_epi16(rel, 8), lanes_of(7)));
    return _mm512_mask_test_epi16_mask(lanes, flags, bit);
}

// Whether a stretch holds an odd pair, from the least and greatest value of
// each byte position (odd_bounds.h).
struct odd_test {
    __m512i least = _mm512_set1_epi8(-1);
    __m512i greatest = _mm512_setzero_si512();
    __m512i trail_7f = _mm512_set1_epi8(-1);

    static constexpr unsigned lower = odd_bounds::lower;
    static constexpr unsigned upper = odd_bounds::upper;

    void add(__m512i pairs)
    {
        const __mmask32 crlf = _mm512_cmpeq_epi16_mask(pairs, lanes_of(odd_bounds::crlf));
        const __m512i x = _mm512_mask_blend_epi16(
            crlf, _mm512_xor_si512(pairs, lanes_of(odd_bounds::lead_flip)), lanes_of(lower));
        least = _mm512_min_epu8(least, x);
        greatest = _mm512_max_epu8(greatest, x);
        trail_7f = _mm512_min_epu8(trail_7f, _mm512_xor_si512(x, _mm512_set1_epi8(0x7F)));
    }
    bool any() const
    {
        return (_mm512_cmplt_epu8_mask(least, lanes_of(lower)) |
                _mm512_cmpgt_epu8_mask(greatest, lanes_of(upper)) |
                _mm512_testn_epi8_mask(trail_7f, trail_7f)) != 0;
    }
};

// Passes over stretches of the given size, as pass_misses_avx512 does.
template <bool marks, std::size_t stretch_size>
std::size_t pass(const std::uint8_t* live, const unsigned char* data, std::size_t size)
{
    const live_table table = load_live(live);
    // Two buffers of packed codes: a stretch's codes are looked up while the
    // next stretch is packed.
    alignas(64) std::uint16_t codes[2][stretch_size / 2 + 32];
    unsigned pending = 0; // codes of the stretch before, in codes[(s + 1) % 2]
    auto hit_before = [&](std::size_t s) {
        const std::uint16_t* before = codes[(s + 1) % 2];
        __mmask32 hits = 0;
        for (unsigned k = 0; k < pending; k += 32) {
            const __mmask32 lanes = pending - k >= 32 ? ~__mmask32{0} : (__mmask32{1} << (pending - k)) - 1;
            hits |= live_lanes(table, _mm512_load_si512(before + k), lanes);
        }
        return hits != 0;
    };
    std::size_t s = 0;
    for (; (s + 1) * stretch_size <= size; ++s) {
        const unsigned char* stretch = data + s * stretch_size;
        odd_test odd;
        __m512i top = _mm512_setzero_si512();
        for (std::size_t v = 0; v < stretch_size; v += 64) {
            const __m512i pairs = _mm512_loadu_si512(stretch + v);
            if constexpr (marks)
                odd.add(pairs);
            else
                top = _mm512_max_epu8(top, pairs);
        }
        // Only lead bytes from 0x88 on can start a pair of the region: with
        // none in a stretch (kana, punctuation), there is nothing to pack.
        // While the marks stand, the odd test's greatest values tell it (a
        // lead byte out of its ranges is an odd pair that ends the pass).
        const __mmask64 leads = 0x5555555555555555ULL;
        const bool some_region =
            marks ? (_mm512_cmpge_epu8_mask(odd.greatest, lanes_of(kanji_lead_low ^ odd_bounds::lead_flip)) &
                     leads) != 0
                  : (_mm512_cmpge_epu8_mask(top, lanes_of(kanji_lead_low)) & leads) != 0;
        unsigned n = 0;
        if (some_region) {
            std::uint16_t* packed = codes[s % 2];
            for (std::size_t v = 0; v < stretch_size; v += 64) {
                const __m512i pairs = _mm512_loadu_si512(stretch + v);
                const __mmask32 region = region_lanes(pairs);
                _mm512_storeu_si512(packed + n, _mm512_maskz_compress_epi16(region, pairs));
                n += static_cast<unsigned>(__builtin_popcount(region));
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

std::size_t pass_misses_avx512(const std::uint8_t* live, const unsigned char* data, std::size_t size,
                               bool marks)
{
    return marks ? pass<true, vector_stretch>(live, data, size)
                 : pass<false, vector_stretch>(live, data, size);
}

std::size_t pass_misses_avx512_fine(const std::uint8_t* live, const unsigned char* data, std::size_t size,
                                    bool marks)
{
    return marks ? pass<true, vector_step>(live, data, size) : pass<false, vector_step>(live, data, size);
}

} // namespace kanji::scan
