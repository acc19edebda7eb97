// The fixed table of 1,945 kanji that both programs share. A position is a
// number from 1 to 1945; the list file and the dictionary both count in it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kanji::table {

inline constexpr int kanji_count = 1945;

// Shift_JIS codes, lead byte * 256 + trail byte; index 0 is position 1.
extern const std::array<std::uint32_t, kanji_count> kanji_table;

// Valid for 1 <= position <= kanji_count only; callers check first.
inline std::uint32_t kanji_code(int position)
{
    return kanji_table[static_cast<std::size_t>(position - 1)];
}
inline unsigned char lead_byte(int position)
{
    return static_cast<unsigned char>(kanji_code(position) >> 8);
}
inline unsigned char trail_byte(int position)
{
    return static_cast<unsigned char>(kanji_code(position) & 0xFF);
}

// Positions share a code only where the table holds a kanji twice (暦 at
// 480 and 1534). Valid for 1 <= position <= kanji_count.
// The next position after this one with its code, or 0.
int same_code_after(int position);
// Whether no earlier position holds this one's code.
bool first_of_its_code(int position);

} // namespace kanji::table
