// The UTF-8 block kernel with SSE2: a block's bytes classified and its
// code points made 16 at a time, then each character's pair looked up.
#include <bit>
#include <cstring>
#include <emmintrin.h>

#include "convert/block_pairs.h"
#include "convert/kernels.h"
#include "encodings/utf8.h"

namespace kanji::convert {

namespace {

// What a block's bytes are, a bit a byte, the first byte lowest.
struct block_bits {
    std::uint64_t high = 0;  // 0x80-0xFF
    std::uint64_t cont = 0;  // a continuation byte, 0x80-0xBF
    std::uint64_t three = 0; // the first of three, 0xE0-0xEF
    std::uint64_t over = 0;  // E0 then 80-9F: a character below U+0800, written long
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
};

inline __m128i bytes(int b)
{
    return _mm_set1_epi8(static_cast<char>(b));
}

inline std::uint64_t bits_of(__m128i m, unsigned at)
{
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))) << at;
}

// Sixteen bytes from q: their bits at 'at', and for each the code point
// it starts if it starts an ASCII or a three-byte character (anything for
// the others, which are never looked up).
inline void sixteen(const unsigned char* q, unsigned at, std::uint16_t* code_points, block_bits& b)
{
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
    const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 2));
    const __m128i three =
        _mm_cmpeq_epi8(_mm_and_si128(b0, bytes(encodings::utf8::three_mask)), bytes(encodings::utf8::three));
    const __m128i cont = _mm_cmpeq_epi8(_mm_and_si128(b0, bytes(encodings::utf8::continuation_mask)),
                                        bytes(encodings::utf8::continuation));
    const __m128i over = _mm_and_si128(
        _mm_cmpeq_epi8(b0, bytes(encodings::utf8::three_long_lead)),
        _mm_cmpeq_epi8(_mm_and_si128(b1, bytes(encodings::utf8::three_long_bit)), _mm_setzero_si128()));
    // 1110aaaa 10bbbbcc 10dddddd is aaaabbbb ccdddddd. The shifts are of
    // 16-bit lanes; the masks keep each byte's own bits.
    const __m128i hi = _mm_and_si128(three, _mm_or_si128(_mm_and_si128(_mm_slli_epi16(b0, 4), bytes(0xF0)),
                                                         _mm_and_si128(_mm_srli_epi16(b1, 2), bytes(0x0F))));
    const __m128i lo3 =
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(b1, 6), bytes(0xC0)), _mm_and_si128(b2, bytes(0x3F)));
    const __m128i lo = _mm_or_si128(_mm_and_si128(three, lo3), _mm_andnot_si128(three, b0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(code_points), _mm_unpacklo_epi8(lo, hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(code_points + 8), _mm_unpackhi_epi8(lo, hi));
    b.high |= bits_of(b0, at);
    b.cont |= bits_of(cont, at);
    b.three |= bits_of(three, at);
    b.over |= bits_of(over, at);
    b.cr |= bits_of(_mm_cmpeq_epi8(b0, bytes('\r')), at);
    b.lf |= bits_of(_mm_cmpeq_epi8(b0, bytes('\n')), at);
}

} // namespace

std::size_t utf8_blocks_sse2(const unsigned char* data, std::size_t size, const std::uint16_t* pairs,
                             char*& w, bool& after_cr)
{
    return each_block(
        data, size, utf8_block_reach, w, after_cr, [pairs](const unsigned char* p, char*& o, bool& cr) {
            alignas(16) std::uint16_t code_points[64];
            block_bits b;
            for (unsigned at = 0; at < 64; at += 16)
                sixteen(p + at, at, code_points + at, b);
            const int tail = encodings::utf8::three_block_tail(b.high, b.cont, b.three, b.over, p);
            if (tail < 0 ||
                !put_pairs(
                    ~b.cont & written(b.lf, b.cr, cr), [&](unsigned k) { return pairs[code_points[k]]; }, o))
                return std::size_t{0};
            cr = ends_with(b.cr);
            return 64 + static_cast<std::size_t>(tail);
        });
}

} // namespace kanji::convert
