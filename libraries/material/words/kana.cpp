/*
 * Sorts code points into kana and kanji by range, and rewrites katakana as hiragana one UTF-8
 * character at a time.
 */
#include "words/kana.h"

#include "encodings/utf8.h"
#include "fileio/utf16.h"

namespace kanji::words {

bool is_kana(std::uint32_t u)
{
    // The middle dot ・ (U+30FB) lies between the last two ranges, so it is not kana.
    return (u >= 0x3041 && u <= 0x3096) || (u >= 0x309D && u <= 0x309E) || (u >= 0x30A1 && u <= 0x30FA) ||
           (u >= 0x30FC && u <= 0x30FE);
}

bool is_kanji(std::uint32_t u)
{
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0x20000 && u <= 0x3FFFF) || u == 0x3005 || u == 0x3006;
}

std::string hiragana(std::string_view text)
{
    std::string out;
    // Both scripts take three bytes a character, so the length stays the same.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const encodings::utf8::character c = encodings::utf8::char_at(text, at);
        // ァ (U+30A1) to ヶ (U+30F6) and ヽヾ sit 0x60 above their hiragana.
        if ((c.unicode >= 0x30A1 && c.unicode <= 0x30F6) || c.unicode == 0x30FD || c.unicode == 0x30FE) {
            // For example カ, U+30AB, becomes か, U+304B.
            kanji::fileio::append_utf8(out, c.unicode - 0x60);
        } else {
            out.append(text, at, c.size);
        }
        at += c.size;
    }
    return out;
}

} // namespace kanji::words
