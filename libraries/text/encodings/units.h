// What a character becomes on its way out, and how the kernels' tables hold
// it. A unit is a code page 932 code (0x8140 and above) or one of the values
// below it; a table holds each unit as its two output bytes (the pair), as
// they are stored: a code lead byte first, a line end as CR LF, and every
// other unit as its value twice, which no output byte pair starts with (and
// which lets a table of one such unit be filled a byte at a time).
#pragma once

#include <cstdint>
#include <cstring>

namespace kanji::encodings {

namespace unit {
inline constexpr std::uint16_t dropped = 0;   // a control character, the byte order mark
inline constexpr std::uint16_t line_feed = 1; // LF
inline constexpr std::uint16_t carriage_return = 2;
inline constexpr std::uint16_t voiced = 3;      // ﾞ or U+3099, which join the kana before them
inline constexpr std::uint16_t semi_voiced = 4; // ﾟ or U+309A
inline constexpr std::uint16_t none = 5;        // a character that code page 932 cannot hold
inline constexpr std::uint16_t unasked = 6;     // in a table: the system is not asked for it yet
inline constexpr std::uint16_t first_code = 0x8140;
inline constexpr bool is_code(std::uint16_t u)
{
    return u >= first_code;
}
} // namespace unit

// The kernels take a pair whose first byte is a code's lead byte or the CR
// of a line end, and leave the others, every special unit, to the
// converter: one comparison of the first byte tells them apart.
inline constexpr unsigned char first_taken = '\r';
static_assert(unit::dropped < first_taken && unit::line_feed < first_taken &&
              unit::carriage_return < first_taken && unit::voiced < first_taken &&
              unit::semi_voiced < first_taken && unit::none < first_taken && unit::unasked < first_taken);
static_assert(unit::unasked < unit::first_code && (unit::first_code >> 8) > first_taken,
              "a code's lead byte is above the CR");

inline std::uint16_t stored_pair(unsigned char first, unsigned char second)
{
    const unsigned char b[2] = {first, second};
    std::uint16_t pair;
    std::memcpy(&pair, b, 2);
    return pair;
}

inline unsigned char first_byte(std::uint16_t pair)
{
    unsigned char b[2];
    std::memcpy(b, &pair, 2);
    return b[0];
}

// A unit's pair.
inline std::uint16_t pair_of(std::uint16_t u)
{
    if (unit::is_code(u))
        return stored_pair(static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u & 0xFF));
    if (u == unit::line_feed || u == unit::carriage_return)
        return stored_pair('\r', '\n');
    return stored_pair(static_cast<unsigned char>(u), static_cast<unsigned char>(u));
}

// The unit of character c's pair.
inline std::uint16_t unit_of_pair(std::uint16_t pair, std::uint32_t c)
{
    const unsigned char first = first_byte(pair);
    if (first < first_taken)
        return first;
    if (first == first_taken)
        return c == '\r' ? unit::carriage_return : unit::line_feed;
    unsigned char b[2];
    std::memcpy(b, &pair, 2);
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

// Where the top bit is set, the kernels leave the pair's character to the
// converter: a mark that ORs over a block's pairs, with no branch per pair.
inline std::uint32_t left_mark(std::uint16_t pair)
{
    return std::uint32_t{first_byte(pair)} - first_taken;
}

} // namespace kanji::encodings
