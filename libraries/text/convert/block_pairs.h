// What the block kernels share: their loop over the blocks, the CR LF rule
// on a block's bits, and the inner loop of the kernels without packing
// instructions: each character's pair from the table, written in the order
// of the characters' starts, with no branch on what the pairs are.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encodings/units.h"

namespace kanji::convert {

// Writes pair_at(k) for each set bit k of starts, lowest first, at o, and
// moves o past them; where a pair is one the kernels leave to the converter
// (units.h), o stays where it was and the result is false.
// The block kernels' loop: block(p, o, cr_before) converts the block at p
// to o, moving o and setting cr_before to whether the block ended with a
// CR, and returns the bytes it took, or 0 where it refused the block, which
// ends the loop; blocks are tried while reach bytes are left.
template <typename Block>
inline std::size_t each_block(const unsigned char* data, std::size_t size, std::size_t reach, char*& w,
                              bool& after_cr, const Block& block)
{
    std::size_t i = 0;
    char* o = w;
    bool cr_before = after_cr;
    while (size - i >= reach) {
        const std::size_t taken = block(data + i, o, cr_before);
        if (taken == 0)
            break;
        i += taken;
    }
    if (o != w)
        after_cr = cr_before;
    w = o;
    return i;
}

// The places of a block, a bit each, whose characters are written: all but
// an LF after a CR, the same line end as the CR's (cr_before: a CR just
// before the block).
template <typename Bits> inline Bits written(Bits lf, Bits cr, bool cr_before)
{
    return static_cast<Bits>(~(lf & (cr << 1 | Bits{cr_before})));
}

// Whether the block's last place is a CR.
template <typename Bits> inline bool ends_with(Bits cr)
{
    return cr >> (8 * sizeof(Bits) - 1) != 0;
}

template <typename Bits, typename Pair_at>
inline bool put_pairs(Bits starts, const Pair_at& pair_at, char*& o)
{
    char* w = o;
    std::uint32_t marks = 0;
    while (starts != 0) {
        const std::uint16_t pair = pair_at(static_cast<unsigned>(std::countr_zero(starts)));
        starts &= starts - 1;
        std::memcpy(w, &pair, 2);
        w += 2;
        marks |= encodings::left_mark(pair);
    }
    if (marks >> 31 != 0)
        return false;
    o = w;
    return true;
}

} // namespace kanji::convert
