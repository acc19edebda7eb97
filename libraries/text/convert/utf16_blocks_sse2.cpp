// The UTF-16 block kernel with SSE2: a block's line ends found 16 units at
// a time, then each unit's pair looked up.
#include <bit>
#include <cstring>
#include <emmintrin.h>

#include "convert/block_pairs.h"
#include "convert/kernels.h"

namespace kanji::convert {

namespace {

template <bool big_endian> inline std::uint32_t unit_at(const unsigned char* p)
{
    return big_endian ? std::uint32_t{p[0]} << 8 | p[1] : std::uint32_t{p[1]} << 8 | p[0];
}

// Which of the block's 32 units are CR and which LF, a bit a unit.
template <bool big_endian> inline void line_ends(const unsigned char* p, std::uint32_t& cr, std::uint32_t& lf)
{
    const auto unit_of = [](int c) { return _mm_set1_epi16(static_cast<short>(big_endian ? c << 8 : c)); };
    cr = lf = 0;
    for (unsigned at = 0; at < 32; at += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * at + 16));
        // Each unit's compare is 0 or -1, which packs to one byte of the same.
        const auto bits = [&](const __m128i& unit) {
            const __m128i m = _mm_packs_epi16(_mm_cmpeq_epi16(a, unit), _mm_cmpeq_epi16(b, unit));
            return static_cast<std::uint32_t>(_mm_movemask_epi8(m)) << at;
        };
        cr |= bits(unit_of('\r'));
        lf |= bits(unit_of('\n'));
    }
}

template <bool big_endian>
std::size_t blocks(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                   bool& after_cr)
{
    return each_block(data, size, utf16_block_size, w, after_cr,
                      [pairs](const unsigned char* p, char*& o, bool& cr) {
                          std::uint32_t crs, lfs;
                          line_ends<big_endian>(p, crs, lfs);
                          if (!put_pairs(
                                  written(lfs, crs, cr),
                                  [&](unsigned k) { return pairs[unit_at<big_endian>(p + 2 * k)]; }, o))
                              return std::size_t{0};
                          cr = ends_with(crs);
                          return utf16_block_size;
                      });
}

} // namespace

std::size_t utf16le_blocks_sse2(const unsigned char* data, std::size_t size, const std::uint16_t* pairs,
                                char*& w, bool& after_cr)
{
    return blocks<false>(data, size, pairs, w, after_cr);
}

std::size_t utf16be_blocks_sse2(const unsigned char* data, std::size_t size, const std::uint16_t* pairs,
                                char*& w, bool& after_cr)
{
    return blocks<true>(data, size, pairs, w, after_cr);
}

} // namespace kanji::convert
