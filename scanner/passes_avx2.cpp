// Built with AVX2 code generation; called only after the processor has been
// asked (kanji::cpu::chosen).
//
// A 16-bit lane holds one pair as a little-endian load reads it, trail << 8
// | lead. As SSE2's pass, twice as wide: a stretch is passed where no lead
// byte reaches the kanji region (0x88) and, while an odd pair would be news,
// no pair is odd (odd_bounds.h).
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

template <bool marks> std::size_t pass(const unsigned char* data, std::size_t size)
{
    std::size_t s = 0;
    for (; (s + 1) * vector_stretch <= size; ++s) {
        const unsigned char* stretch = data + s * vector_stretch;
        odd_test odd;
        __m256i top = _mm256_setzero_si256();
        for (std::size_t v = 0; v < vector_stretch; v += 32) {
            const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stretch + v));
            if constexpr (marks)
                odd.add(pairs);
            else
                top = _mm256_max_epu8(top, pairs);
        }
        // While the marks stand, the odd test's greatest values tell of the
        // lead bytes too (a lead byte out of its ranges is an odd pair).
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

std::size_t pass_misses_avx2(const std::uint8_t*, const unsigned char* data, std::size_t size, bool marks)
{
    return marks ? pass<true>(data, size) : pass<false>(data, size);
}

} // namespace kanjiscan
