// Built with AVX-512 BW and VBMI2 code generation; called only after the
// processor has been asked (vector_kernel_available).
#include "kernel_avx512.h"

#include <immintrin.h>

namespace kanjiscan {

namespace {

// The ranges of a Shift_JIS double-byte character, as in scan.h, tested as
// unsigned byte - low <= high - low in each 16-bit lane.
inline __mmask32 in_range(__m512i bytes, int low, int high)
{
    return _mm512_cmple_epu16_mask(_mm512_sub_epi16(bytes, _mm512_set1_epi16(static_cast<short>(low))),
                                   _mm512_set1_epi16(static_cast<short>(high - low)));
}

// Each byte classed by its two nibbles at once, as a table lookup on each
// nibble and an AND: the bits say which parts of the double-byte ranges
// the byte can be. As a lead byte (0x81-0x9F, 0xE0-0xFC):
//   0x01  high nibble 9 or E, any low nibble
//   0x02  high nibble 8, low nibble 1-F
//   0x04  high nibble F, low nibble 0-C
// As a trail byte (0x40-0x7E, 0x80-0xFC):
//   0x08  high nibble 4-6 or 8-E, any low nibble
//   0x10  high nibble 7, low nibble 0-E
//   0x20  high nibble F, low nibble 0-C
constexpr unsigned char lead_bits = 0x07;
constexpr unsigned char trail_bits = 0x38;
// By high nibble, then by low nibble, 0-F, once for each 128-bit lane of
// the shuffle; plain bytes, so that nothing runs before the processor has
// been asked.
// clang-format off
#define KANJI_LANES(...) __VA_ARGS__, __VA_ARGS__, __VA_ARGS__, __VA_ARGS__
alignas(64) constexpr unsigned char high_classes[64] = {
    //          0     1     2     3     4     5     6     7     8     9     A     B     C     D     E     F
    KANJI_LANES(0,    0,    0,    0,    0x08, 0x08, 0x08, 0x10, 0x0A, 0x09, 0x08, 0x08, 0x08, 0x08, 0x09, 0x24)};
alignas(64) constexpr unsigned char low_classes[64] = {
    KANJI_LANES(0x3D, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x1B, 0x1B, 0x0B)};
#undef KANJI_LANES
// clang-format on

// The pairs of 64 bytes that are neither CR LF nor a double-byte character,
// as the even bits of a 64-bit mask.
inline std::uint64_t odd_pairs(__m512i bytes)
{
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const __m512i high = _mm512_load_si512(high_classes);
    const __m512i low = _mm512_load_si512(low_classes);
    const __m512i classes =
        _mm512_and_si512(_mm512_shuffle_epi8(high, _mm512_and_si512(_mm512_srli_epi16(bytes, 4), nibble)),
                         _mm512_shuffle_epi8(low, _mm512_and_si512(bytes, nibble)));
    const std::uint64_t lead = _mm512_test_epi8_mask(classes, _mm512_set1_epi8(lead_bits));
    const std::uint64_t trail = _mm512_test_epi8_mask(classes, _mm512_set1_epi8(trail_bits));
    const std::uint64_t cr = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(0x0D));
    const std::uint64_t lf = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(0x0A));
    const std::uint64_t good = (lead & trail >> 1) | (cr & lf >> 1);
    return ~good & 0x5555555555555555ULL;
}

} // namespace

std::size_t pass_misses_avx512(const std::uint16_t* next, const unsigned char* data, std::size_t size,
                               bool marks)
{
    // The codes of a stretch's kanji-lead pairs, packed; a pair's 16-bit
    // lane, as a little-endian load reads it, is its index in next. Two
    // buffers: a stretch's codes are looked up while the next stretch is
    // packed, so that the loads never wait for the stores just made.
    alignas(64) std::uint16_t codes[2][vector_stretch / 2 + 32];
    const __m512i low_byte = _mm512_set1_epi16(0x00FF);
    unsigned pending = 0; // codes of the stretch before, in codes[(s - 1) % 2]
    auto hit_before = [&](std::size_t s) {
        unsigned hits = 0;
        const std::uint16_t* before = codes[(s + 1) % 2];
        for (unsigned k = 0; k < pending; ++k)
            hits |= next[before[k]];
        return hits != 0;
    };
    std::size_t s = 0;
    for (; (s + 1) * vector_stretch <= size; ++s) {
        const unsigned char* stretch = data + s * vector_stretch;
        std::uint16_t* packed = codes[s % 2];
        unsigned n = 0;
        bool odd = false;
        for (std::size_t v = 0; v < vector_stretch; v += 64) {
            const __m512i pairs = _mm512_loadu_si512(stretch + v);
            if (marks)
                odd |= odd_pairs(pairs) != 0;
            const __mmask32 kanji = in_range(_mm512_and_si512(pairs, low_byte), 0x88, 0x98);
            _mm512_storeu_si512(packed + n, _mm512_maskz_compress_epi16(kanji, pairs));
            n += static_cast<unsigned>(__builtin_popcount(kanji));
        }
        if (s > 0 && hit_before(s))
            return (s - 1) * vector_stretch;
        if (odd)
            return s * vector_stretch;
        pending = n;
    }
    if (s > 0 && hit_before(s))
        return (s - 1) * vector_stretch;
    return s * vector_stretch;
}

} // namespace kanjiscan
