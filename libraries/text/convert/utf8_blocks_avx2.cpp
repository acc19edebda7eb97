// The UTF-8 block kernel with AVX2: a block's ASCII characters take their
// pairs from the tables held in registers, 32 at a time, and only its
// three-byte characters are looked up one by one; the pairs are then packed
// in the characters' order, 8 places a step.
#include <bit>
#include <cstring>
#include <immintrin.h>

#include "convert/avx2_pairs.h"
#include "convert/block_pairs.h"
#include "convert/kernels.h"
#include "encodings/utf8.h"

namespace kanji::convert {

namespace {

inline __m256i bytes(int b)
{
    return _mm256_set1_epi8(static_cast<char>(b));
}

// Place k of the 64 is bit k: low gives bits 0-31, high bits 32-63.
inline std::uint64_t bits_of(__m256i low, __m256i high)
{
    // The mask comes back as an int, so it goes through uint32_t first: with byte 31 set, widening
    // it directly would extend the sign over places 32-63.
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// 16 places' code points from p, 1110aaaa 10bbbbcc 10dddddd as aaaabbbb
// ccdddddd: right for the first byte of a three-byte character, unused
// for the others.
inline void code_points(const unsigned char* p, std::uint16_t* to)
{
    const auto lanes = [p](unsigned from, int mask) {
        return _mm256_and_si256(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from))),
            _mm256_set1_epi16(static_cast<short>(mask)));
    };
    // E3 81 82 gives 0x3000 | 0x0040 | 0x0002 = 0x3042.
    const __m256i c = _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi16(lanes(0, 0x0F), 12), _mm256_slli_epi16(lanes(1, 0x3F), 6)),
        lanes(2, 0x3F));
    // The store is an aligned one, so to must lie on a 32-byte boundary; steps of 16 units through
    // points keep to that.
    _mm256_store_si256(reinterpret_cast<__m256i*>(to), c);
}

} // namespace

std::size_t utf8_blocks_avx2(const unsigned char* data, std::size_t size, const std::uint16_t* pairs,
                             char*& w, bool& after_cr)
{
    const avx2::ascii_tables tables = avx2::ascii_tables_of(pairs);
    alignas(32) std::uint16_t points[64];
    alignas(32) std::uint16_t block_pairs[64];
    return each_block(
        data, size, utf8_block_reach, w, after_cr, [&](const unsigned char* p, char*& o, bool& cr_before) {
            // b1 holds the byte after each byte of b0, so it reads p[64]; code_points reads as far
            // as p[65].
            __m256i b0[2], b1[2];
            for (unsigned h = 0; h < 2; ++h) {
                b0[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * h));
                b1[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * h + 1));
            }
            const auto each = [&](auto f) { return bits_of(f(b0[0], b1[0]), f(b0[1], b1[1])); };
            // The mask takes each byte's top bit, so the bytes themselves serve as the compare for
            // 0x80 and up.
            const std::uint64_t high = each([](__m256i a, __m256i) { return a; });
            const std::uint64_t cont = each([](__m256i a, __m256i) {
                return _mm256_cmpeq_epi8(_mm256_and_si256(a, bytes(encodings::utf8::continuation_mask)),
                                         bytes(encodings::utf8::continuation));
            });
            const std::uint64_t three = each([](__m256i a, __m256i) {
                return _mm256_cmpeq_epi8(_mm256_and_si256(a, bytes(encodings::utf8::three_mask)),
                                         bytes(encodings::utf8::three));
            });
            // andnot inverts its first operand: a place is set where the lead is the long one and
            // the byte after it lacks the bit, as in E0 80 but not E0 A0.
            const std::uint64_t over = each([](__m256i a, __m256i b) {
                return _mm256_andnot_si256(
                    _mm256_cmpeq_epi8(_mm256_and_si256(b, bytes(encodings::utf8::three_long_bit)),
                                      bytes(encodings::utf8::three_long_bit)),
                    _mm256_cmpeq_epi8(a, bytes(encodings::utf8::three_long_lead)));
            });
            const std::uint64_t cr =
                each([](__m256i a, __m256i) { return _mm256_cmpeq_epi8(a, bytes('\r')); });
            const std::uint64_t lf =
                each([](__m256i a, __m256i) { return _mm256_cmpeq_epi8(a, bytes('\n')); });
            // A negative tail refuses the block; otherwise it is added to the 64 bytes consumed,
            // for a last character that runs past them.
            const int tail = encodings::utf8::three_block_tail(high, cont, three, over, p);
            if (tail < 0)
                return std::size_t{0};
            const std::uint64_t starts = ~cont & written(lf, cr, cr_before);
            // A dropped LF is in neither mask, so its pair can't refuse the block.
            const std::uint64_t ascii_starts = starts & ~high;

            // Every place's ASCII pair, then the three-byte characters' over them.
            std::uint64_t left = 0;
            // Bytes of 0x80 and up are looked up too; ascii_starts later masks their bits out of
            // left.
            for (unsigned h = 0; h < 2; ++h) {
                __m256i first, second;
                avx2::look_up_ascii(tables, b0[h], first, second);
                left |= std::uint64_t{avx2::left_bits(first)} << 32 * h;
                avx2::store_pairs(block_pairs + 32 * h, first, second);
            }
            std::uint32_t marks = 0;
            // A block without three-byte characters skips the code points altogether.
            if (three != 0) {
                for (unsigned at = 0; at < 64; at += 16)
                    code_points(p + at, points + at);
                // Each round clears the lowest set bit, so 1001 in binary visits places 0 and 3.
                for (std::uint64_t t = three; t != 0; t &= t - 1) {
                    const unsigned k = static_cast<unsigned>(std::countr_zero(t));
                    const std::uint16_t pair = pairs[points[k]];
                    block_pairs[k] = pair;
                    // The marks are gathered by OR and bit 31 is tested once after the loop, not
                    // at each character.
                    marks |= encodings::left_mark(pair);
                }
            }
            // Neither o nor cr_before has been changed yet, so a refused block leaves no trace in
            // them.
            if ((left & ascii_starts) != 0 || marks >> 31 != 0)
                return std::size_t{0};
            avx2::put_taken(block_pairs, starts, o);
            // Set only after written() has used the old value, so that an LF opening the next
            // block is matched with this block's CR.
            cr_before = ends_with(cr);
            return 64 + static_cast<std::size_t>(tail);
        });
}

} // namespace kanji::convert
