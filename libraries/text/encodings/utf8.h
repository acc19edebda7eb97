// UTF-8's rules, stated once for the decoder, the stretch's validation and
// every kernel: C2-DF + 1, E0-EF + 2, F0-F4 + 3 continuation bytes (80-BF;
// after E0 A0-BF, ED 80-9F, F0 90-BF, F4 80-8F). The kernels take ASCII and
// the three-byte characters: E0 followed by 80-9F writes a character below
// U+0800 long, and ED followed by A0-BF a surrogate, which their tables
// leave to the converter (unit::none).
#pragma once

#include <cstdint>

namespace kanji::encodings::utf8 {

inline constexpr unsigned char continuation_mask = 0xC0; // a continuation's top bits
inline constexpr unsigned char continuation = 0x80;
inline constexpr unsigned char three_mask = 0xF0; // the first of three: E0-EF
inline constexpr unsigned char three = 0xE0;
// E0's second byte has 0x20 set (A0-BF): without it, the character is long.
inline constexpr unsigned char three_long_lead = 0xE0;
inline constexpr unsigned char three_long_bit = 0x20;

constexpr bool is_continuation(unsigned char b)
{
    return (b & continuation_mask) == continuation;
}

constexpr bool is_three(unsigned char b)
{
    return (b & three_mask) == three;
}

// The bytes a sequence takes from its first byte, and its second byte's
// range; 0 for a byte that starts none (a continuation, C0, C1, F5-FF).
struct lead {
    unsigned char length;
    unsigned char lo, hi;
};

constexpr lead lead_of(unsigned char b0)
{
    if (b0 < 0x80)
        return {1, 0, 0};
    if (b0 < 0xC2 || b0 > 0xF4)
        return {0, 0, 0};
    const unsigned char length = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    if (b0 == 0xE0)
        return {length, 0xA0, 0xBF};
    if (b0 == 0xED)
        return {length, 0x80, 0x9F}; // no surrogates
    if (b0 == 0xF0)
        return {length, 0x90, 0xBF};
    if (b0 == 0xF4)
        return {length, 0x80, 0x8F};
    return {length, 0x80, 0xBF};
}

// The code point of a valid sequence of three.
constexpr std::uint32_t three_of(unsigned char b0, unsigned char b1, unsigned char b2)
{
    return (b0 & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
}

// A three-byte sequence that is valid, and no surrogate.
constexpr bool valid_three(unsigned char b0, unsigned char b1, unsigned char b2)
{
    const lead l = lead_of(b0);
    return l.length == 3 && b1 >= l.lo && b1 <= l.hi && is_continuation(b2);
}

// Whether a block of 64 bytes at p holds ASCII and three-byte characters
// alone, each whole, its bits given a bit a byte (the first byte lowest):
// the bytes from 0x80, the continuations, the first bytes of three, and the
// E0s whose characters are written long. Returns how many continuations of
// its last character follow the block (0-2), or -1 where it does not.
inline int three_block_tail(std::uint64_t high, std::uint64_t cont, std::uint64_t three, std::uint64_t over,
                            const unsigned char* p)
{
    // Every byte is ASCII, a continuation or a three-byte start, and the
    // continuations are where the starts put them: two after each.
    const int tail = three >> 63 ? 2 : static_cast<int>(three >> 62 & 1);
    bool bad = (high & ~cont & ~three) != 0 || over != 0 || cont != (three << 1 | three << 2);
    bad |= tail >= 1 && !is_continuation(p[64]);
    bad |= tail == 2 && !is_continuation(p[65]);
    return bad ? -1 : tail;
}

} // namespace kanji::encodings::utf8
