// The scan rules read as plainly as possible, for comparison with the real
// scanner: pairs from the start, CR LF skipped, a linear search of the table
// for the first unseen position with the pair's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kanji_table.h"

namespace kanjitest {

inline std::vector<std::uint16_t> naive_scan(const unsigned char* bytes, std::size_t size)
{
    std::vector<bool> seen(kanji::kanji_count + 1, false);
    std::vector<std::uint16_t> found;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const unsigned b1 = bytes[i];
        const unsigned b2 = bytes[i + 1];
        if (b1 == 0x0D && b2 == 0x0A)
            continue;
        const unsigned code = b1 * 256 + b2;
        for (int p = 1; p <= kanji::kanji_count; ++p) {
            if (kanji::kanji_table[static_cast<std::size_t>(p - 1)] == code &&
                !seen[static_cast<std::size_t>(p)]) {
                seen[static_cast<std::size_t>(p)] = true;
                found.push_back(static_cast<std::uint16_t>(p));
                break;
            }
        }
    }
    return found;
}

inline std::vector<std::uint16_t> naive_scan(const std::vector<unsigned char>& bytes)
{
    return naive_scan(bytes.data(), bytes.size());
}

} // namespace kanjitest
