// The block kernel with AVX-512: a block's ASCII characters take their pairs
// from two 128-byte tables held in registers, all 64 at once, and only its
// three-byte characters are looked up one by one; the pairs are then packed
// in the characters' order.
#include <bit>
#include <cstring>
#include <immintrin.h>

#include "convert/block_pairs.h"
#include "convert/kernels.h"
#include "encodings/units.h"
#include "encodings/utf8.h"

namespace kanji::convert {

namespace {

inline __m512i bytes(int b)
{
    return _mm512_set1_epi8(static_cast<char>(b));
}

// The permutations the kernel needs, made once at compile time rather than
// at each call (a call follows every block the kernel refused).
struct byte_orders {
    // The first (even) and second (odd) bytes of 64 pairs.
    alignas(64) unsigned char first[64];
    alignas(64) unsigned char second[64];
    // Where pair k of a block comes from, for pairs 0-31 and 32-63: its
    // first byte from one vector, its second from the other.
    alignas(64) unsigned char low[64];
    alignas(64) unsigned char high[64];
};

constexpr byte_orders make_orders()
{
    byte_orders b{};
    for (unsigned k = 0; k < 64; ++k) {
        b.first[k] = static_cast<unsigned char>(2 * k);
        b.second[k] = static_cast<unsigned char>(2 * k + 1);
    }
    for (unsigned k = 0; k < 32; ++k) {
        b.low[2 * k] = static_cast<unsigned char>(k);
        b.low[2 * k + 1] = static_cast<unsigned char>(64 + k);
        b.high[2 * k] = static_cast<unsigned char>(32 + k);
        b.high[2 * k + 1] = static_cast<unsigned char>(96 + k);
    }
    return b;
}

constexpr byte_orders orders = make_orders();

// The bytes that index picks from the pairs of 64 characters.
inline __m512i halves(const std::uint16_t* pairs, const unsigned char* index)
{
    return _mm512_permutex2var_epi8(_mm512_loadu_si512(pairs), _mm512_load_si512(index),
                                    _mm512_loadu_si512(pairs + 32));
}

} // namespace

std::size_t utf8_blocks_avx512(const unsigned char* data, std::size_t size, const std::uint16_t* pairs,
                               char*& w, bool& after_cr)
{
    // The ASCII characters' pairs, first and second bytes apart.
    const __m512i first_lo = halves(pairs, orders.first), first_hi = halves(pairs + 64, orders.first);
    const __m512i second_lo = halves(pairs, orders.second), second_hi = halves(pairs + 64, orders.second);
    const __m512i low_from = _mm512_load_si512(orders.low), high_from = _mm512_load_si512(orders.high);

    alignas(64) std::uint16_t code_points[64];
    alignas(64) std::uint16_t block_pairs[64] = {};
    return each_block(
        data, size, utf8_block_reach, w, after_cr, [&](const unsigned char* p, char*& o, bool& cr_before) {
            const __m512i b0 = _mm512_loadu_si512(p);
            const __m512i b1 = _mm512_loadu_si512(p + 1);
            const std::uint64_t high = _mm512_movepi8_mask(b0);
            const std::uint64_t cont =
                _mm512_cmpeq_epi8_mask(_mm512_and_si512(b0, bytes(encodings::utf8::continuation_mask)),
                                       bytes(encodings::utf8::continuation));
            const std::uint64_t three = _mm512_cmpeq_epi8_mask(
                _mm512_and_si512(b0, bytes(encodings::utf8::three_mask)), bytes(encodings::utf8::three));
            const std::uint64_t over = _mm512_cmpeq_epi8_mask(b0, bytes(encodings::utf8::three_long_lead)) &
                                       _mm512_testn_epi8_mask(b1, bytes(encodings::utf8::three_long_bit));
            const std::uint64_t cr = _mm512_cmpeq_epi8_mask(b0, bytes('\r'));
            const std::uint64_t lf = _mm512_cmpeq_epi8_mask(b0, bytes('\n'));
            const int tail = encodings::utf8::three_block_tail(high, cont, three, over, p);
            if (tail < 0)
                return std::size_t{0};
            const std::uint64_t starts = ~cont & written(lf, cr, cr_before);
            const std::uint64_t ascii_starts = starts & ~high;

            // The ASCII pairs of all 64 places, and whether one is left to the
            // converter.
            const __m512i first = _mm512_permutex2var_epi8(first_lo, b0, first_hi);
            const __m512i second = _mm512_permutex2var_epi8(second_lo, b0, second_hi);
            bool marked =
                _mm512_mask_cmplt_epu8_mask(ascii_starts, first, bytes(encodings::first_taken)) != 0;

            // The three-byte characters' code points, 1110aaaa 10bbbbcc 10dddddd
            // as aaaabbbb ccdddddd, each at its first byte's place.
            for (unsigned half = 0; half < 2; ++half) {
                const auto lanes = [&](unsigned from, int mask) {
                    const auto* q = reinterpret_cast<const __m256i*>(p + from + 32 * half);
                    return _mm512_and_si512(_mm512_cvtepu8_epi16(_mm256_loadu_si256(q)),
                                            _mm512_set1_epi16(static_cast<short>(mask)));
                };
                const __m512i c = _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(lanes(0, 0x0F), 12),
                                                                  _mm512_slli_epi16(lanes(1, 0x3F), 6)),
                                                  lanes(2, 0x3F));
                _mm512_store_si512(code_points + 32 * half, c);
            }
            std::uint32_t marks = 0;
            for (std::uint64_t t = starts & three; t != 0; t &= t - 1) {
                const unsigned k = static_cast<unsigned>(std::countr_zero(t));
                const std::uint16_t pair = pairs[code_points[k]];
                block_pairs[k] = pair;
                marks |= encodings::left_mark(pair);
            }
            if (marked || marks >> 31 != 0)
                return std::size_t{0};

            // Every place's pair, the ASCII ones over the looked-up ones, and
            // the starts' pairs packed together.
            for (unsigned half = 0; half < 2; ++half) {
                const __m512i ascii =
                    _mm512_permutex2var_epi8(first, half == 0 ? low_from : high_from, second);
                const auto lanes = static_cast<__mmask32>(ascii_starts >> 32 * half);
                const __m512i all =
                    _mm512_mask_blend_epi16(lanes, _mm512_load_si512(block_pairs + 32 * half), ascii);
                const auto taken = static_cast<__mmask32>(starts >> 32 * half);
                _mm512_storeu_si512(o, _mm512_maskz_compress_epi16(taken, all));
                o += 2 * std::popcount(taken);
            }
            cr_before = ends_with(cr);
            return 64 + static_cast<std::size_t>(tail);
        });
}

} // namespace kanji::convert
