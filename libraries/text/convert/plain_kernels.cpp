// The scalar kernels: a character a step, but the ASCII words and the
// three-byte UTF-8 characters several at once.
#include <algorithm>
#include <bit>
#include <cstring>

#include "convert/kernels.h"
#include "encodings/units.h"
#include "encodings/utf8.h"
#include "table/jis_code.h"

namespace kanji::convert {

namespace {

inline bool left(std::uint16_t pair)
{
    return encodings::left_mark(pair) >> 31 != 0;
}

// Writes character c's pair, but not the LF that completes a CR's line end.
inline void put(std::uint32_t c, std::uint16_t pair, char*& o, bool& cr)
{
    if (!(c == '\n' && cr)) {
        std::memcpy(o, &pair, 2);
        o += 2;
    }
    cr = c == '\r';
}

// How many of the 8 bytes at p, from the first, are printable ASCII or the
// space (0x20-0x7E), whose pairs are codes: a byte is marked that has its
// top bit, is below 0x20 (a borrow sets the top bit) or is DEL (0x7F + 1
// sets it).
inline std::size_t printable_prefix(const unsigned char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t stop = (x | (x - 0x20 * ones) | (x + ones)) & 0x80 * ones;
    if (stop == 0)
        return 8;
    // The lowest marked byte is the first one not printable; the marks of
    // the bytes after it may be wrong (a borrow), never those before it.
    return static_cast<std::size_t>(std::endian::native == std::endian::little ? std::countr_zero(stop)
                                                                               : std::countl_zero(stop)) /
           8;
}

// Takes the ASCII bytes from data[i] (below 0x80) that have pairs; false
// where the first of them has none.
inline bool take_ascii(const unsigned char* data, std::size_t size, std::size_t& i,
                       const std::uint16_t* pairs, char*& o, bool& cr)
{
    if (size - i >= 8) {
        const std::size_t n = printable_prefix(data + i);
        if (n == 8) {
            const std::uint16_t p[8] = {pairs[data[i]],     pairs[data[i + 1]], pairs[data[i + 2]],
                                        pairs[data[i + 3]], pairs[data[i + 4]], pairs[data[i + 5]],
                                        pairs[data[i + 6]], pairs[data[i + 7]]};
            std::memcpy(o, p, sizeof p);
            o += sizeof p;
            i += 8;
            cr = false;
            return true;
        }
        if (n > 0) {
            for (std::size_t k = 0; k < n; ++k) {
                std::memcpy(o, &pairs[data[i + k]], 2);
                o += 2;
            }
            i += n;
            cr = false;
            return true;
        }
    }
    const unsigned char b = data[i];
    if (left(pairs[b]))
        return false;
    put(b, pairs[b], o, cr);
    ++i;
    return true;
}

// Whether twelve bytes are four three-byte UTF-8 sequences: a first byte of
// three, then two continuations, four times (E0's long forms and ED's
// surrogates are for the caller).
inline bool four_of_three(const unsigned char* p)
{
    // Bytes 0-7 and 8-11, the first byte lowest, in any byte order.
    const auto word = [p](std::size_t from, std::size_t n) {
        std::uint64_t x = 0;
        for (std::size_t k = n; k-- > 0;)
            x = x << 8 | p[from + k];
        return x;
    };
    // A first byte's mask and value, then two continuations', four times.
    constexpr std::uint64_t m3 = std::uint64_t{encodings::utf8::continuation_mask} << 16 |
                                 std::uint64_t{encodings::utf8::continuation_mask} << 8 |
                                 encodings::utf8::three_mask;
    constexpr std::uint64_t v3 = std::uint64_t{encodings::utf8::continuation} << 16 |
                                 std::uint64_t{encodings::utf8::continuation} << 8 | encodings::utf8::three;
    constexpr std::uint64_t mask_low = m3 | m3 << 24 | (m3 & 0xFFFF) << 48;
    constexpr std::uint64_t want_low = v3 | v3 << 24 | (v3 & 0xFFFF) << 48;
    constexpr std::uint64_t mask_high = m3 >> 16 | m3 << 8;
    constexpr std::uint64_t want_high = v3 >> 16 | v3 << 8;
    return (word(0, 8) & mask_low) == want_low && (word(8, 4) & mask_high) == want_high;
}

template <bool big_endian> inline std::uint32_t unit_at(const unsigned char* p)
{
    return big_endian ? std::uint32_t{p[0]} << 8 | p[1] : std::uint32_t{p[1]} << 8 | p[0];
}

template <bool big_endian>
std::size_t utf16_plain(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                        bool& after_cr)
{
    char* o = w;
    bool cr = after_cr;
    std::size_t i = 0;
    for (; size - i >= 2; i += 2) {
        const std::uint32_t c = unit_at<big_endian>(data + i);
        if (left(pairs[c])) // a surrogate too
            break;
        put(c, pairs[c], o, cr);
    }
    w = o;
    after_cr = cr;
    return i;
}

} // namespace

std::size_t utf8_plain(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                       bool& after_cr)
{
    char* o = w;
    bool cr = after_cr;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            if (!take_ascii(data, size, i, pairs, o, cr))
                break;
            continue;
        }
        // Four three-byte characters in a row, where a Japanese text has
        // them: their places known, they decode side by side rather than
        // each waiting on the length of the one before.
        bool four = false;
        while (size - i >= 12 && four_of_three(data + i)) {
            std::uint32_t c[4];
            for (std::size_t k = 0; k < 4; ++k) {
                const unsigned char* q = data + i + 3 * k;
                c[k] = encodings::utf8::three_of(q[0], q[1], q[2]);
            }
            const std::uint16_t p[4] = {pairs[c[0]], pairs[c[1]], pairs[c[2]], pairs[c[3]]};
            const std::uint32_t marks = encodings::left_mark(p[0]) | encodings::left_mark(p[1]) |
                                        encodings::left_mark(p[2]) | encodings::left_mark(p[3]);
            if (marks >> 31 != 0 || std::min(std::min(c[0], c[1]), std::min(c[2], c[3])) < 0x800)
                break;
            std::memcpy(o, p, sizeof p);
            o += sizeof p;
            i += 12;
            four = true;
        }
        if (four) {
            cr = false;
            continue;
        }
        std::uint32_t c = 0;
        std::size_t n = 0;
        if (encodings::utf8::is_three(lead) && size - i >= 3 &&
            encodings::utf8::is_continuation(data[i + 1]) && encodings::utf8::is_continuation(data[i + 2])) {
            c = encodings::utf8::three_of(lead, data[i + 1], data[i + 2]);
            n = c >= 0x800 ? 3 : 0;
        } else if (lead >= 0xC2 && lead <= 0xDF && size - i >= 2 &&
                   encodings::utf8::is_continuation(data[i + 1])) {
            c = (lead & 0x1Fu) << 6 | (data[i + 1] & 0x3Fu);
            n = 2;
        }
        if (n == 0 || left(pairs[c]))
            break;
        put(c, pairs[c], o, cr);
        i += n;
    }
    w = o;
    after_cr = cr;
    return i;
}

std::size_t utf16le_plain(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                          bool& after_cr)
{
    return utf16_plain<false>(data, size, pairs, w, after_cr);
}

std::size_t utf16be_plain(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                          bool& after_cr)
{
    return utf16_plain<true>(data, size, pairs, w, after_cr);
}

// A double-byte character passes as it is; a single byte (ASCII, a
// half-width katakana) takes its pair.
std::size_t shift_jis_plain(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                            bool& after_cr)
{
    char* o = w;
    bool cr = after_cr;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char b = data[i];
        if (b < 0x80) {
            if (!take_ascii(data, size, i, pairs, o, cr))
                break;
        } else if (kanji::table::is_lead_byte(b)) {
            if (size - i < 2 || !kanji::table::is_trail_byte(data[i + 1]))
                break;
            o[0] = static_cast<char>(b);
            o[1] = static_cast<char>(data[i + 1]);
            o += 2;
            cr = false;
            i += 2;
        } else {
            if (left(pairs[b]))
                break;
            put(b, pairs[b], o, cr);
            ++i;
        }
    }
    w = o;
    after_cr = cr;
    return i;
}

std::size_t ascii_plain(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                        bool& after_cr)
{
    char* o = w;
    bool cr = after_cr;
    std::size_t i = 0;
    while (i < size && data[i] < 0x80 && take_ascii(data, size, i, pairs, o, cr)) {
    }
    w = o;
    after_cr = cr;
    return i;
}

} // namespace kanji::convert
