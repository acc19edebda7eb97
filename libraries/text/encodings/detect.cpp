#include "encodings/detect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "encodings/utf8.h"

namespace kanji::encodings {

namespace {

// Whether none of the 8 bytes at p has its top bit or is ESC (a byte of x
// ^ 0x1B... is zero where ESC was, which the borrow of the subtraction
// marks; a byte from 0x80 marks itself).
bool plain_word(const unsigned char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t esc = x ^ 0x1B * ones;
    return ((x | ((esc - ones) & ~esc)) & 0x80 * ones) == 0;
}

// Whether every character of the stretch decodes.
bool valid_in(encoding e, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        // ASCII reads alike in every encoding tried here: passed over
        // without decoding, since it is most of many texts, eight bytes a
        // step where none has its top bit or is ESC.
        if (p[i] < 0x80 && p[i] != 0x1B) {
            ++i;
            while (text.size() - i >= 8 && plain_word(p + i))
                i += 8;
            continue;
        }
        // And the three-byte UTF-8 characters, most of a Japanese text.
        if (e == encoding::utf8 && text.size() - i >= 3 && utf8::valid_three(p[i], p[i + 1], p[i + 2])) {
            i += 3;
            continue;
        }
        const step s = decode_step(e, iso_mode::ascii, p + i, text.size() - i);
        if (s.kind == step::more)
            return true;
        if (s.kind == step::invalid)
            return false;
        i += s.used;
    }
    return true;
}

bool iso_2022_jp(std::string_view text)
{
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return false;
    for (const std::string_view escape : {"\x1B$B", "\x1B$@", "\x1B(J"}) {
        if (text.find(escape) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

opening_verdict detect_opening(std::string_view first, bool whole, bool given_utf16)
{
    using v = opening_verdict;
    const std::string_view utf8_mark = "\xEF\xBB\xBF";
    if (first.substr(0, 2) == "\xFF\xFE")
        return {v::decided, encoding::utf16le, true};
    if (first.substr(0, 2) == "\xFE\xFF")
        return {v::decided, encoding::utf16be, true};
    if (given_utf16)
        return first.size() >= 2 || whole ? v{v::decided, encoding::utf16le} : v{v::wait};
    if (first.substr(0, 3) == utf8_mark)
        return {v::decided, encoding::utf8, true};
    if (!whole)
        return {v::wait};
    first = first.substr(0, detect_window);
    bool even = false;
    bool odd = false;
    for (std::size_t at = first.find('\0'); at != std::string_view::npos; at = first.find('\0', at + 1))
        (at % 2 == 0 ? even : odd) = true;
    if (even != odd)
        return {v::decided, even ? encoding::utf16be : encoding::utf16le};
    // NULs on both: a character U+xx00 (一 U+4E00, the ideographic space
    // U+3000) puts its NUL on the other parity. The line ends then decide,
    // as units: an LF or CR with a NUL after it (little-endian) or before.
    if (even) {
        bool little = false;
        bool big = false;
        const auto line_end = [](char c) { return c == '\n' || c == '\r'; };
        for (std::size_t i = 0; i + 1 < first.size(); i += 2) {
            little |= line_end(first[i]) && first[i + 1] == '\0';
            big |= first[i] == '\0' && line_end(first[i + 1]);
        }
        if (little != big)
            return {v::decided, big ? encoding::utf16be : encoding::utf16le};
    }
    return {v::stretch};
}

namespace {

// A control character that no text holds; a text may hold backspace (the
// overstrike of formatted manual pages), tab, LF, VT, FF, CR, SUB (MS-DOS's
// end of file) and ESC (ISO-2022-JP, a terminal's colours).
constexpr bool stray_control(std::uint32_t c)
{
    return (c < 0x20 && !(c >= 0x08 && c <= 0x0D) && c != 0x1A && c != 0x1B) || (c >= 0x7F && c <= 0x9F);
}

std::optional<text_fault> share_fault(text_fault f)
{
    if (f.bad >= bad_least && f.bad * bad_share > f.of)
        return f;
    return std::nullopt;
}

std::optional<text_fault> utf16_fault(std::string_view opening, bool little)
{
    const auto* p = reinterpret_cast<const unsigned char*>(opening.data());
    const std::size_t units = opening.size() / 2;
    const auto unit = [p, little](std::size_t k) -> std::uint32_t {
        return little ? p[2 * k] | p[2 * k + 1] << 8 : p[2 * k] << 8 | p[2 * k + 1];
    };
    text_fault f{text_fault::units};
    f.of = 2 * units;
    for (std::size_t k = 0; k < units; ++k) {
        const std::uint32_t u = unit(k);
        // The private use area too: a tenth of all units, where random
        // bytes fall as often, and a Japanese text only with a rare
        // character of a vendor's own.
        bool bad = u == 0 || stray_control(u) || u >= 0xFFFE || (u >= 0xDC00 && u <= 0xDFFF) ||
                   (u >= 0xE000 && u <= 0xF8FF);
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate takes a low one; one cut by the window's end
            // counts as whole.
            if (k + 1 < units) {
                const std::uint32_t low = unit(k + 1);
                bad = low < 0xDC00 || low > 0xDFFF;
                k += bad ? 0 : 1;
            }
        }
        if (bad && f.bad++ == 0)
            f.first = 2 * k + 1;
    }
    f.bad *= 2;
    return share_fault(f);
}

} // namespace

std::optional<text_fault> opening_fault(std::string_view opening, const opening_verdict& v)
{
    opening = opening.substr(0, detect_window);
    if (v.kind == opening_verdict::wait || v.by_mark)
        return std::nullopt;
    if (v.kind == opening_verdict::decided)
        return utf16_fault(opening, v.e == encoding::utf16le);
    if (const std::size_t nul = opening.find('\0'); nul != std::string_view::npos)
        return text_fault{text_fault::nul, nul + 1, 1, opening.size()};
    text_fault f{text_fault::controls};
    f.of = opening.size();
    for (std::size_t i = 0; i < opening.size(); ++i) {
        if (stray_control(static_cast<unsigned char>(opening[i])) &&
            static_cast<unsigned char>(opening[i]) < 0x80 && f.bad++ == 0)
            f.first = i + 1;
    }
    return share_fault(f);
}

std::optional<text_fault> stretch_fault(std::string_view stretch, std::uint64_t at, encoding e)
{
    // Only Shift_JIS is read with bytes it cannot read: detect() chose the
    // others because the stretch was valid in them.
    if (e != encoding::shift_jis)
        return std::nullopt;
    stretch = stretch.substr(0, detect_window);
    const auto* p = reinterpret_cast<const unsigned char*>(stretch.data());
    text_fault f{text_fault::invalid};
    f.of = stretch.size();
    for (std::size_t i = 0; i < stretch.size();) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const step s = decode_step(e, iso_mode::ascii, p + i, stretch.size() - i);
        if (s.kind == step::more)
            break;
        if (s.kind == step::invalid) {
            if (f.bad == 0)
                f.first = at + i + 1;
            f.bad += s.used;
        }
        i += s.used;
    }
    return share_fault(f);
}

encoding detect(std::string_view stretch)
{
    stretch = stretch.substr(0, detect_window);
    if (iso_2022_jp(stretch))
        return encoding::iso_2022_jp;
    if (valid_in(encoding::utf8, stretch))
        return encoding::utf8;
    if (valid_in(encoding::euc_jp, stretch))
        return encoding::euc_jp;
    return encoding::shift_jis;
}

std::optional<encoding> encoding_named(std::string_view name)
{
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    struct known {
        std::string_view name;
        encoding e;
    };
    static constexpr std::array<known, 10> names = {{
        {"UTF-8", encoding::utf8},
        {"UTF-16", encoding::utf16},
        {"UTF-16LE", encoding::utf16le},
        {"UTF-16BE", encoding::utf16be},
        {"SHIFT_JIS", encoding::shift_jis},
        {"CP932", encoding::shift_jis},
        {"SJIS", encoding::shift_jis},
        {"EUC-JP", encoding::euc_jp},
        {"EUCJP", encoding::euc_jp},
        {"ISO-2022-JP", encoding::iso_2022_jp},
    }};
    for (const auto& k : names) {
        if (k.name == upper)
            return k.e;
    }
    return std::nullopt;
}

std::string_view name_of(encoding e)
{
    switch (e) {
    case encoding::utf8: return "UTF-8";
    case encoding::shift_jis: return "Shift_JIS";
    case encoding::euc_jp: return "EUC-JP";
    case encoding::iso_2022_jp: return "ISO-2022-JP";
    case encoding::utf16le: return "UTF-16LE";
    case encoding::utf16be: return "UTF-16BE";
    case encoding::utf16: return "UTF-16";
    }
    return "";
}

} // namespace kanji::encodings
