// UTF-8's rules, stated once for the decoder, the stretch's validation and
// every kernel: C2-DF + 1, E0-EF + 2, F0-F4 + 3 continuation bytes (80-BF;
// after E0 A0-BF, ED 80-9F, F0 90-BF, F4 80-8F). The kernels take ASCII and
// the three-byte characters: E0 followed by 80-9F writes a character below
// U+0800 long, and ED followed by A0-BF a surrogate, which their tables
// leave to the converter (unit::none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The character of UTF-8 text at text[at] and its length, by the rules of
// lead_of: a byte that starts no whole, valid character (a stray
// continuation, an overlong form, a surrogate, one beyond U+10FFFF or cut
// short) is U+FFFD of one byte.
struct character {
    std::uint32_t unicode;
    std::size_t size;
    constexpr bool valid() const { return size > 1 || unicode != 0xFFFD; }
};

constexpr character char_at(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const lead l = lead_of(byte(0));
    if (l.length == 0 || l.length > text.size() - at)
        return {0xFFFD, 1};
    if (l.length == 1)
        return {byte(0), 1};
    if (byte(1) < l.lo || byte(1) > l.hi)
        return {0xFFFD, 1};
    std::uint32_t u = byte(0) & (0x7Fu >> l.length);
    for (std::size_t i = 1; i < l.length; ++i) {
        if (!is_continuation(byte(i)))
            return {0xFFFD, 1};
        u = u << 6 | (byte(i) & 0x3Fu);
    }
    return {u, l.length};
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
