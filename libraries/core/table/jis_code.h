// JIS X 0208 codes and their Shift_JIS codes. A JIS X 0208 character is a
// row and a cell, each a byte 0x21-0x7E; EUC-JP stores the two with their
// high bits set, ISO-2022-JP as they are. Shift_JIS folds two rows into one
// lead byte (0x81-0x9F for rows 0x21-0x5E, 0xE0-0xEF for rows 0x5F-0x7E);
// an odd row takes the trail bytes 0x40-0x7E and 0x80-0x9E (0x7F is never a
// trail byte), an even row 0x9F-0xFC.
//
// The byte ranges of a Shift_JIS double-byte character (code page 932's
// extensions included):
//   lead  0x81-0x9F or 0xE0-0xFC
//   trail 0x40-0x7E or 0x80-0xFC
#pragma once

#include <cstdint>

namespace kanji::table {

constexpr bool is_lead_byte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr bool is_trail_byte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The Shift_JIS code of a JIS X 0208 code (row * 256 + cell), or 0 when it
// is not one.
constexpr std::uint32_t jis_to_sjis(std::uint32_t jis)
{
    const std::uint32_t row = jis >> 8;
    const std::uint32_t cell = jis & 0xFF;
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return 0;
    const std::uint32_t lead = (row + 1) / 2 + (row <= 0x5E ? 0x70 : 0xB0);
    const std::uint32_t trail = row % 2 == 1 ? cell + (cell >= 0x60 ? 0x20 : 0x1F) : cell + 0x7E;
    return lead << 8 | trail;
}

} // namespace kanji::table
