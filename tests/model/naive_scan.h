// The scan rules read as plainly as possible, for comparison with the real
// scanner: pairs from the start, CR LF skipped, the first unseen position
// with the pair's code among the table's positions of that code, in table
// order. Beside the list, the first pair that is not a Shift_JIS double-byte
// character (lead 81-9F or E0-FC, trail 40-7E or 80-FC) nor CR LF, met
// before the list is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/kanji_table.h"

namespace kanjitest {

struct naive_result {
    std::vector<std::uint16_t> positions;
    // Counted from 1; 0 for none.
    std::uint64_t odd_byte = 0;
};

// Every code's positions in table order, from one walk over the table, so
// that a pair is not a search of all 1,945 rows.
inline const std::vector<std::vector<int>>& positions_by_code()
{
    static const std::vector<std::vector<int>> index = [] {
        std::vector<std::vector<int>> by_code(65536);
        for (int p = 1; p <= kanji::table::kanji_count; ++p)
            by_code[kanji::table::kanji_table[static_cast<std::size_t>(p - 1)]].push_back(p);
        return by_code;
    }();
    return index;
}

inline naive_result naive_scan_all(const unsigned char* bytes, std::size_t size)
{
    const auto& by_code = positions_by_code();
    std::vector<bool> seen(kanji::table::kanji_count + 1, false);
    naive_result r;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        if (r.positions.size() == static_cast<std::size_t>(kanji::table::kanji_count))
            break;
        const unsigned b1 = bytes[i];
        const unsigned b2 = bytes[i + 1];
        if (b1 == 0x0D && b2 == 0x0A)
            continue;
        const bool lead = (b1 >= 0x81 && b1 <= 0x9F) || (b1 >= 0xE0 && b1 <= 0xFC);
        const bool trail = (b2 >= 0x40 && b2 <= 0x7E) || (b2 >= 0x80 && b2 <= 0xFC);
        if (!(lead && trail) && r.odd_byte == 0)
            r.odd_byte = i + 1;
        for (const int p : by_code[b1 * 256 + b2]) {
            if (!seen[static_cast<std::size_t>(p)]) {
                seen[static_cast<std::size_t>(p)] = true;
                r.positions.push_back(static_cast<std::uint16_t>(p));
                break;
            }
        }
    }
    return r;
}

inline std::vector<std::uint16_t> naive_scan(const unsigned char* bytes, std::size_t size)
{
    return naive_scan_all(bytes, size).positions;
}

inline std::vector<std::uint16_t> naive_scan(const std::vector<unsigned char>& bytes)
{
    return naive_scan(bytes.data(), bytes.size());
}

} // namespace kanjitest
