/*
 * Marks the known characters by code, then walks the text once and keeps each position whose code
 * is unmarked and which has not come before.
 */
#include "list/difference.h"

#include <array>

#include "table/kanji_table.h"

namespace kanji::list {

std::vector<std::uint16_t> new_positions(const std::vector<std::uint16_t>& text,
                                         const std::vector<std::uint16_t>& known)
{
    // By code, so that every position holding a known character is known.
    std::vector<bool> known_code(65536, false);
    for (const std::uint16_t p : known)
        known_code[kanji::table::kanji_code(p)] = true;
    std::array<bool, kanji::table::kanji_count> listed{};
    std::vector<std::uint16_t> fresh;
    for (const std::uint16_t p : text) {
        // Positions count from 1, so p must lie in 1..kanji_count; 1 uses slot 0.
        bool& seen = listed[static_cast<std::size_t>(p - 1)];
        if (!known_code[kanji::table::kanji_code(p)] && !seen)
            fresh.push_back(p);
        seen = true;
    }
    return fresh;
}

} // namespace kanji::list
