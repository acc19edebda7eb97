// Built for SSE2, which every x86-64 processor runs. A 16-bit lane holds one
// pair as a little-endian load reads it, trail << 8 | lead. SSE2 has no
// table lookup wide enough for the live flags, so a stretch is passed only
// where no lead byte reaches the kanji region (0x88) and, while an odd pair
// would be news, no pair is odd: a text of kana and punctuation, or a
// text's stretches without kanji.
#include <emmintrin.h>

#include "scan/lookup.h"
#include "scan/odd_bounds.h"
#include "scan/passes.h"

namespace kanji::scan {

namespace {

// Whether a stretch holds an odd pair, from the least and greatest value of
// each byte position (odd_bounds.h).
struct odd_test {
    __m128i least = _mm_set1_epi8(-1);
    __m128i greatest = _mm_setzero_si128();
    __m128i trail_7f = _mm_set1_epi8(-1);

    void add(__m128i pairs)
    {
        const __m128i crlf = _mm_cmpeq_epi16(pairs, _mm_set1_epi16(odd_bounds::crlf));
        const __m128i x =
            _mm_or_si128(_mm_and_si128(crlf, _mm_set1_epi16(static_cast<short>(odd_bounds::lower))),
                         _mm_andnot_si128(crlf, _mm_xor_si128(pairs, _mm_set1_epi16(odd_bounds::lead_flip))));
        least = _mm_min_epu8(least, x);
        greatest = _mm_max_epu8(greatest, x);
        trail_7f = _mm_min_epu8(trail_7f, _mm_xor_si128(x, _mm_set1_epi8(0x7F)));
    }
    bool any() const
    {
        const __m128i lower = _mm_set1_epi16(static_cast<short>(odd_bounds::lower));
        const __m128i upper = _mm_set1_epi16(static_cast<short>(odd_bounds::upper));
        const __m128i in_bounds = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(least, lower), least),
                                                _mm_cmpeq_epi8(_mm_min_epu8(greatest, upper), greatest));
        return _mm_movemask_epi8(in_bounds) != 0xFFFF ||
               _mm_movemask_epi8(_mm_cmpeq_epi8(trail_7f, _mm_setzero_si128())) != 0;
    }
};

// Whether some lead byte (the even bytes) of top reaches low.
inline bool some_lead_from(__m128i top, unsigned char low)
{
    const __m128i bound = _mm_set1_epi8(static_cast<char>(low));
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(top, bound), top)) & 0x5555) != 0;
}

template <bool marks> std::size_t pass(const unsigned char* data, std::size_t size)
{
    std::size_t s = 0;
    for (; (s + 1) * vector_stretch <= size; ++s) {
        const unsigned char* stretch = data + s * vector_stretch;
        odd_test odd;
        __m128i top = _mm_setzero_si128();
        for (std::size_t v = 0; v < vector_stretch; v += 16) {
            const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stretch + v));
            if constexpr (marks)
                odd.add(pairs);
            else
                top = _mm_max_epu8(top, pairs);
        }
        if constexpr (marks) {
            if (odd.any() || some_lead_from(odd.greatest, kanji_lead_low ^ odd_bounds::lead_flip))
                break;
        } else if (some_lead_from(top, kanji_lead_low)) {
            break;
        }
    }
    return s * vector_stretch;
}

} // namespace

std::size_t pass_misses_sse2(const std::uint8_t*, const unsigned char* data, std::size_t size, bool marks)
{
    return marks ? pass<true>(data, size) : pass<false>(data, size);
}

} // namespace kanji::scan
