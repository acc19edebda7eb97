/*
 * Escapes text for HTML while appending it to a string; the code point overload hands ASCII to the
 * string overload, so the escaping rules stand in one switch.
 */
#include "encodings/html_text.h"

#include "encodings/decode.h"

namespace kanji::encodings {

void append_html(std::string& out, std::string_view text, unsigned extra)
{
    // Bytewise matching suits UTF-8, whose multi-byte characters use only bytes from 0x80; a
    // Shift_JIS trail byte can be 0x5B, which would match [.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // The extras are bits: 3 turns on both apostrophe and brackets.
        case '\'': (extra & apostrophe) != 0 ? out += "&#39;" : out += c; break;
        case '[': (extra & brackets) != 0 ? out += "&#91;" : out += c; break;
        case ']': (extra & brackets) != 0 ? out += "&#93;" : out += c; break;
        default: out += c;
        }
    }
}

void append_html(std::string& out, std::uint32_t unicode, unsigned extra)
{
    if (unicode < 0x80) {
        const char c = static_cast<char>(unicode);
        append_html(out, std::string_view(&c, 1), extra);
    } else {
        kanji::encodings::append_utf8(out, unicode);
    }
}

} // namespace kanji::encodings
