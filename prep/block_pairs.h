// The inner loop of the block kernels: each character's pair from the table,
// written in the order of the characters' starts, with no branch on what
// the pairs are.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "units.h"

namespace kanjiprep {

// Writes pair_at(k) for each set bit k of starts, lowest first, at o, and
// moves o past them; where a pair is one the kernels leave to the converter
// (units.h), o stays where it was and the result is false.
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
        marks |= left_mark(pair);
    }
    if (marks >> 31 != 0)
        return false;
    o = w;
    return true;
}

} // namespace kanjiprep
