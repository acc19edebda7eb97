// The UTF-16 of the Windows calls, from and to the UTF-8 that the programs
// hold their names and messages in.

#include "fileio/utf16.h"

namespace kanji::fileio {

namespace {

constexpr char16_t replacement = 0xFFFD;

} // namespace

std::size_t utf8_character(std::string_view text, std::size_t i, char32_t& u)
{
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) {
        u = b;
        return 1;
    }
    std::size_t length = 0;
    char32_t least = 0;
    // C0 and C1 could only begin overlong forms of ASCII, and F5 upward would pass U+10FFFF, so
    // they get length 0 along with stray continuation bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        least = 0x80;
        u = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        least = 0x800;
        u = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        least = 0x10000;
        u = b & 0x07;
    } else {
        return 0;
    }
    // The caller passes i below text.size(), so the subtraction cannot wrap, and the loop below
    // then reads only bytes that are there.
    if (text.size() - i < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        u = u << 6 | (byte(i + k) & 0x3F);
    }
    // least catches the overlong forms that the first byte does not give away: E0 80 80 decodes to
    // 0, below 0x800. u may have been written by now even when 0 is returned, so callers go by the
    // length.
    return u >= least && u <= 0x10FFFF ? length : 0;
}

void append_utf8(std::string& out, std::uint32_t u)
{
    if (u < 0x80) {
        out += static_cast<char>(u);
        return;
    }
    // Each branch writes the first byte and any middle ones, and the last line adds the final six
    // bits for all of them: U+6F22 becomes E6 BC A2.
    if (u < 0x800) {
        out += static_cast<char>(0xC0 | u >> 6);
    } else {
        if (u < 0x10000) {
            out += static_cast<char>(0xE0 | u >> 12);
        } else {
            out += static_cast<char>(0xF0 | u >> 18);
            out += static_cast<char>(0x80 | (u >> 12 & 0x3F));
        }
        out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (u & 0x3F));
}

std::u16string utf16_of(std::string_view text, char16_t (*other_byte)(unsigned char))
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t u = 0;
        const std::size_t length = utf8_character(text, i, u);
        // Only one byte is passed over, so a valid character right after a bad byte is still
        // found.
        if (length == 0) {
            const auto b = static_cast<unsigned char>(text[i++]);
            out += other_byte != nullptr ? other_byte(b) : replacement;
            continue;
        }
        i += length;
        // Beyond 16 bits a pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
        // give D83D and lower ten DE00.
        if (u >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(u);
        }
    }
    return out;
}

std::string utf8_of(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        const bool pair = u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        // ++i takes the second half here, so the loop does not meet it again as a lone surrogate.
        if (pair)
            u = 0x10000 + ((u - 0xD800) << 10) + (text[++i] - 0xDC00u);
        append_utf8(out, static_cast<std::uint32_t>(u));
    }
    return out;
}

} // namespace kanji::fileio
