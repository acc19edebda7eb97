// Built with AVX2 code generation; called only after the processor has been
// asked (kanji::cpu::chosen).
//
// A 16-bit lane holds one pair as a little-endian load reads it, trail << 8
// | lead. Per stretch of 1 KiB the pass
// - while an odd pair would be news, keeps each byte position's least and
//   greatest value and tests them against the bounds of a double-byte
//   character once at the stretch's end (odd_bounds.h);
// - where some lead byte is from 0x88 on, packs the pairs of the kanji region
//   to the front of each 16-byte half (a shuffle from a table of the 256
//   masks of eight lanes: AVX2 has no compress) and looks them up in the
//   plain kernel's lookup. AVX2 has no register lookup wide enough for the
//   416 bytes of live flags, and its gathers cost what eight loads cost; on
//   real text a tenth of the pairs is in the region, so these loads are a
//   tenth of the plain kernel's. Looking a stretch's codes up only after
//   the next one was packed, as the AVX-512 pass does, took 6% more time on
//   real text and 9% more on the generated one, which records all through:
//   each hit had its next stretch packed twice.
#include <immintrin.h>

#include <array>

#include "scan/lookup.h"
#include "scan/odd_bounds.h"
#include "scan/passes.h"

namespace kanji::scan {

namespace {

inline __m256i lanes_of(unsigned value)
{
    return _mm256_set1_epi16(static_cast<short>(value));
}

// Per mask of the eight 16-bit lanes of a 16-byte half, the shuffle that
// moves the lanes of its set bits to the front, in order.
struct pack_shuffles {
    alignas(16) std::array<std::array<std::uint8_t, 16>, 256> shuffle{};
};

constexpr pack_shuffles make_pack_shuffles()
{
    pack_shuffles t;
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned to = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((mask >> lane & 1) != 0) {
                t.shuffle[mask][to++] = static_cast<std::uint8_t>(2 * lane);
                t.shuffle[mask][to++] = static_cast<std::uint8_t>(2 * lane + 1);
            }
        }
        // The rest is never read.
        for (; to < 16; ++to)
            t.shuffle[mask][to] = 0x80;
    }
    return t;
}

constexpr pack_shuffles shuffles = make_pack_shuffles();

// All ones in the lanes whose pair lies in the kanji region: lead - 0x88 at
// most 0x10 and trail - 0x40 at most 0xBF, byte by byte.
inline __m256i region_lanes(__m256i pairs)
{
    const __m256i rel = _mm256_sub_epi8(pairs, lanes_of(kanji_trail_low << 8 | kanji_lead_low));
    const __m256i bound = lanes_of((0xFF - kanji_trail_low) << 8 | (kanji_lead_high - kanji_lead_low));
    const __m256i in_bytes = _mm256_cmpeq_epi8(_mm256_min_epu8(rel, bound), rel);
    return _mm256_cmpeq_epi16(in_bytes, _mm256_set1_epi8(-1));
}

// Appends the lanes of half that mask (eight bits) names to codes + n.
inline unsigned pack_half(std::uint16_t* codes, unsigned n, __m128i half, unsigned mask)
{
    const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffles.shuffle[mask].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + n), _mm_shuffle_epi8(half, order));
    return n + static_cast<unsigned>(__builtin_popcount(mask));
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

// A stretch's packed codes are followed by CR LF pairs, which the plain
// lookup never marks, so that the lookups run four at a time.
constexpr std::uint16_t padding = odd_bounds::crlf;

// Appends the pairs of the kanji region among a's and b's 32 pairs to codes
// + n; returns the new count.
inline unsigned pack_region(std::uint16_t* codes, unsigned n, __m256i a, __m256i b)
{
    // One bit per lane; packs interleaves the halves: a's low, b's low, a's
    // high, b's high, eight lanes each.
    const auto mask =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(region_lanes(a), region_lanes(b))));
    n = pack_half(codes, n, _mm256_castsi256_si128(a), mask & 0xFF);
    n = pack_half(codes, n, _mm256_castsi256_si128(b), mask >> 8 & 0xFF);
    n = pack_half(codes, n, _mm256_extracti128_si256(a, 1), mask >> 16 & 0xFF);
    return pack_half(codes, n, _mm256_extracti128_si256(b, 1), mask >> 24);
}

inline __m256i load(const unsigned char* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

template <bool marks> std::size_t pass(const std::uint8_t* plain, const unsigned char* data, std::size_t size)
{
    alignas(32) std::uint16_t codes[vector_stretch / 2 + 16];
    // After a stretch with pairs of the region, the next is tested and
    // packed in one loop; after one without, it is tested first, so that a
    // text of kana is never packed.
    bool packing = false;
    std::size_t s = 0;
    for (; (s + 1) * vector_stretch <= size; ++s) {
        const unsigned char* stretch = data + s * vector_stretch;
        odd_test odd;
        unsigned n = 0;
        if (packing) {
            for (std::size_t v = 0; v < vector_stretch; v += 64) {
                const __m256i a = load(stretch + v);
                const __m256i b = load(stretch + v + 32);
                if constexpr (marks) {
                    odd.add(a);
                    odd.add(b);
                }
                n = pack_region(codes, n, a, b);
            }
            if (marks && odd.any())
                break;
        } else {
            __m256i top = _mm256_setzero_si256();
            for (std::size_t v = 0; v < vector_stretch; v += 32) {
                if constexpr (marks)
                    odd.add(load(stretch + v));
                else
                    top = _mm256_max_epu8(top, load(stretch + v));
            }
            if (marks && odd.any())
                break;
            // While the marks stand, the odd test's greatest values tell of
            // the lead bytes too (a lead byte out of its ranges is an odd
            // pair).
            const bool some_region =
                marks ? some_lead_from(odd.greatest, kanji_lead_low ^ odd_bounds::lead_flip)
                      : some_lead_from(top, kanji_lead_low);
            if (!some_region)
                continue;
            for (std::size_t v = 0; v < vector_stretch; v += 64)
                n = pack_region(codes, n, load(stretch + v), load(stretch + v + 32));
        }
        packing = n != 0;
        for (unsigned k = 0; k < 4; ++k)
            codes[n + k] = padding;
        unsigned hits = 0;
        for (unsigned k = 0; k < n; k += 4)
            hits |= plain[codes[k]] | plain[codes[k + 1]] | plain[codes[k + 2]] | plain[codes[k + 3]];
        if (hits != 0)
            break;
    }
    return s * vector_stretch;
}

} // namespace

std::size_t pass_misses_avx2(const std::uint8_t* plain, const unsigned char* data, std::size_t size,
                             bool marks)
{
    return marks ? pass<true>(plain, data, size) : pass<false>(plain, data, size);
}

} // namespace kanji::scan
