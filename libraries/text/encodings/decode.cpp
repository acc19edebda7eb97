/*
 * Decodes one item from the front of a byte buffer and reports it as a step: a ready unit, a
 * Unicode code point, an invalid run, a character with no unit, a change of ISO-2022-JP mode, or a
 * need for more bytes. decode_step picks the decoder by encoding; the Japanese encodings give
 * units straight from the tables or the JIS conversion, while UTF-16 gives code points, and UTF-8
 * does so beyond ASCII. The decoders keep no state: the mode comes in as an argument, and a shift
 * step carries the new one back for the caller to pass next time. Except for UTF-16, the buffer
 * must hold at least one byte.
 */
#include "encodings/decode.h"

#include "encodings/forms.h"
#include "encodings/utf8.h"
#include "table/jis_code.h"

namespace kanji::encodings {

namespace {

constexpr unsigned char esc = 0x1B;

constexpr bool in(unsigned char b, unsigned char lo, unsigned char hi)
{
    return b >= lo && b <= hi;
}

constexpr step unit_step(std::uint32_t u, unsigned char used)
{
    return {step::unit, used, u};
}
// By default only the first byte is given up, so whatever follows it is decoded afresh.
constexpr step invalid_step(unsigned char used = 1)
{
    return {step::invalid, used, 0};
}
// Nothing is consumed: the same bytes must be offered again with more after them.
constexpr step more_step()
{
    return {step::more, 0, 0};
}

// Both bytes are in the 7-bit form, 0x21-0x7E; the EUC caller strips the top bits first.
std::uint16_t jis_unit(unsigned char row, unsigned char cell)
{
    return static_cast<std::uint16_t>(kanji::table::jis_to_sjis(static_cast<std::uint32_t>(row) << 8 | cell));
}

// A maximal valid prefix counts as one invalid character, as Unicode
// recommends and Python's decoder does.
step decode_utf8(const unsigned char* p, std::size_t n)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80)
        return unit_step(ascii_units()[b0], 1);
    const utf8::lead l = utf8::lead_of(b0);
    if (l.length == 0)
        return invalid_step();
    const unsigned char length = l.length;
    // The mask keeps the lead's own bits: for length 3 it is 0x0F, so E3 gives 3.
    std::uint32_t cp = b0 & (0x7Fu >> length);
    for (unsigned char k = 1; k < length; ++k) {
        // Checked byte by byte rather than once at the start, so E3 41 is invalid at once instead
        // of waiting for a third byte.
        if (k >= n)
            return more_step();
        const unsigned char b = p[k];
        // The second byte's range depends on the lead. The k bytes before the bad one are consumed
        // and the bad one is not: E3 81 41 uses 2, and 41 is read next.
        if (k == 1 ? !in(b, l.lo, l.hi) : !utf8::is_continuation(b))
            return invalid_step(k);
        cp = cp << 6 | (b & 0x3Fu);
    }
    return {step::unicode, length, cp};
}

step decode_utf16(const unsigned char* p, std::size_t n, bool big_endian)
{
    if (n < 2)
        return more_step();
    const auto unit_at = [&](std::size_t i) {
        return big_endian ? static_cast<std::uint32_t>(p[i]) << 8 | p[i + 1]
                          : static_cast<std::uint32_t>(p[i + 1]) << 8 | p[i];
    };
    const std::uint32_t u = unit_at(0);
    // ASCII comes back as a code point here too, not as a unit as in decode_utf8.
    if (u < 0xD800 || u > 0xDFFF)
        return {step::unicode, 2, u};
    // A low surrogate with no high one before it.
    if (u >= 0xDC00)
        return invalid_step(2);
    if (n < 4)
        return more_step();
    const std::uint32_t low = unit_at(2);
    if (low < 0xDC00 || low > 0xDFFF)
        return invalid_step(2); // the unit after it is decoded afresh
    // D842 DFB7 gives 0x10000 + (0x42 << 10 | 0x3B7) = 0x20BB7.
    return {step::unicode, 4, 0x10000 + ((u - 0xD800) << 10 | (low - 0xDC00))};
}

step decode_sjis(const unsigned char* p, std::size_t n)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80)
        return unit_step(ascii_units()[b0], 1);
    // Half-width katakana take one byte; 0xA1-0xDF map to entries 0-62.
    if (in(b0, 0xA1, 0xDF))
        return unit_step(kana_units()[b0 - 0xA1u], 1);
    if (!kanji::table::is_lead_byte(b0))
        return invalid_step();
    if (n < 2)
        return more_step();
    // Only the lead is dropped, so a line feed after a stray lead still counts.
    if (!kanji::table::is_trail_byte(p[1]))
        return invalid_step();
    // The two bytes are the unit as they stand; whether a character is assigned there is not
    // checked.
    return unit_step(static_cast<std::uint32_t>(b0) << 8 | p[1], 2);
}

step decode_euc(const unsigned char* p, std::size_t n)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80)
        return unit_step(ascii_units()[b0], 1);
    if (b0 != 0x8E && b0 != 0x8F && !in(b0, 0xA1, 0xFE))
        return invalid_step();
    if (n < 2)
        return more_step();
    const unsigned char b1 = p[1];
    // 0x8E brings in one half-width katakana from the same table as Shift_JIS.
    if (b0 == 0x8E)
        return in(b1, 0xA1, 0xDF) ? unit_step(kana_units()[b1 - 0xA1u], 2) : invalid_step();
    if (!in(b1, 0xA1, 0xFE))
        return invalid_step();
    // A4 A2 loses its top bits and becomes row 0x24, cell 0x22.
    if (b0 != 0x8F)
        return unit_step(jis_unit(b0 & 0x7F, b1 & 0x7F), 2);
    if (n < 3)
        return more_step();
    // A well-formed three-byte character is consumed whole though it has no unit; with a bad third
    // byte only 0x8F goes, and the second is tried as a lead.
    return in(p[2], 0xA1, 0xFE) ? step{step::unholdable, 3, 0} : invalid_step();
}

// The escape sequence at p[0] (ESC), in mode.
step decode_escape(iso_mode mode, const unsigned char* p, std::size_t n)
{
    // The new mode travels in the field that otherwise holds the unit or code point.
    const auto shift = [](iso_mode m, unsigned char used) {
        return step{step::shift, used, static_cast<std::uint32_t>(m)};
    };
    // With two bytes, a second one that opens no known sequence is refused now instead of waiting
    // for a third.
    if (n < 3)
        return n == 2 && p[1] != '(' && p[1] != '$' && p[1] != '&' ? invalid_step() : more_step();
    if (p[1] == '(') {
        switch (p[2]) {
        case 'B': return shift(iso_mode::ascii, 3);
        case 'J': return shift(iso_mode::roman, 3);
        case 'I': return shift(iso_mode::kana, 3);
        default: return invalid_step();
        }
    }
    if (p[1] == '$') {
        if (p[2] == '@' || p[2] == 'B')
            return shift(iso_mode::jis0208, 3);
        if (p[2] != '(')
            return invalid_step();
        if (n < 4)
            return more_step();
        if (p[3] == 'D')
            return shift(iso_mode::jis0212, 4);
        return p[3] == '@' || p[3] == 'B' ? shift(iso_mode::jis0208, 4) : invalid_step();
    }
    // ESC & @ announces JIS X 0208-1990 before its ESC $ B: nothing changes.
    if (p[1] == '&' && p[2] == '@')
        return shift(mode, 3);
    return invalid_step();
}

step decode_iso(iso_mode mode, const unsigned char* p, std::size_t n)
{
    const unsigned char b0 = p[0];
    if (b0 == esc)
        return decode_escape(mode, p, n);
    if (b0 >= 0x80)
        return invalid_step();
    // Controls and the space read the same in every set.
    if (b0 <= 0x20 || b0 == 0x7F)
        return unit_step(ascii_units()[b0], 1);
    // From here b0 is 0x21-0x7E, which keeps the table indexes below in range.
    switch (mode) {
    case iso_mode::ascii: break;
    case iso_mode::roman:
        if (b0 == 0x5C)
            return unit_step(full_width_yen, 1);
        if (b0 == 0x7E)
            return unit_step(full_width_macron, 1);
        break;
    // The 7-bit kana 0x21-0x5F are entries 0-62; anything above has none.
    case iso_mode::kana: return b0 <= 0x5F ? unit_step(kana_units()[b0 - 0x21u], 1) : invalid_step();
    case iso_mode::jis0208:
    case iso_mode::jis0212:
        if (n < 2)
            return more_step();
        // Only the first byte is dropped, so an ESC or line feed that cuts a character short is
        // still decoded.
        if (!in(p[1], 0x21, 0x7E))
            return invalid_step();
        if (mode == iso_mode::jis0212)
            return {step::unholdable, 2, 0};
        return unit_step(jis_unit(b0, p[1]), 2);
    }
    return unit_step(ascii_units()[b0], 1);
}

} // namespace

const std::array<std::uint16_t, 128>& ascii_units()
{
    // Built on the first call and shared from then on; the reference stays valid.
    static const std::array<std::uint16_t, 128> units = [] {
        std::array<std::uint16_t, 128> u{}; // controls and DEL are dropped
        u['\t'] = ideographic_space;
        u[' '] = ideographic_space;
        u['\n'] = unit::line_feed;
        u['\r'] = unit::carriage_return;
        for (std::size_t c = 0x21; c <= 0x7E; ++c)
            u[c] = full_width_ascii[c - 0x21];
        return u;
    }();
    return units;
}

const std::array<std::uint16_t, 63>& kana_units()
{
    static const std::array<std::uint16_t, 63> units = [] {
        std::array<std::uint16_t, 63> u = full_width_kana;
        // The last two entries, 61 and 62, are replaced by the units for the sound marks.
        u[0xDE - 0xA1] = unit::voiced;
        u[0xDF - 0xA1] = unit::semi_voiced;
        return u;
    }();
    return units;
}

step decode_step(encoding e, iso_mode mode, const unsigned char* data, std::size_t size)
{
    switch (e) {
    case encoding::utf8: return decode_utf8(data, size);
    case encoding::shift_jis: return decode_sjis(data, size);
    case encoding::euc_jp: return decode_euc(data, size);
    case encoding::iso_2022_jp: return decode_iso(mode, data, size);
    case encoding::utf16be: return decode_utf16(data, size, true);
    case encoding::utf16le:
    // Without a stated byte order UTF-16 is read as little-endian; no byte order mark is looked
    // for here.
    case encoding::utf16: return decode_utf16(data, size, false);
    }
    // Reached only by a value that matches no case.
    return invalid_step();
}

} // namespace kanji::encodings
