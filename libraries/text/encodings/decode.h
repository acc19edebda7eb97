// Decoding the input encodings one character at a time. The byte ranges,
// stated once:
//
//   ASCII        0x00-0x7F in every encoding (ESC, 0x1B, opens an
//                ISO-2022-JP escape sequence)
//   Shift_JIS    lead 0x81-0x9F or 0xE0-0xFC, trail 0x40-0x7E or 0x80-0xFC;
//                half-width katakana 0xA1-0xDF; 0x80, 0xA0, 0xFD-0xFF none
//   EUC-JP       JIS X 0208: two bytes 0xA1-0xFE; half-width katakana:
//                0x8E, then 0xA1-0xDF; JIS X 0212: 0x8F, then two bytes
//                0xA1-0xFE
//   ISO-2022-JP  7 bits; ESC ( B ASCII, ESC ( J JIS X 0201 Roman (0x5C ¥,
//                0x7E ‾), ESC ( I half-width katakana (0x21-0x5F), ESC $ @
//                and ESC $ B JIS X 0208 (two bytes 0x21-0x7E), ESC $ ( D
//                JIS X 0212; ESC & @ only announces a revision
//   UTF-8        see utf8.h
//   UTF-16       units of two bytes, little- or big-endian; a unit
//                D800-DBFF, then one DC00-DFFF, is a pair for a character
//                above U+FFFF; a surrogate without its partner is invalid
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "encodings/units.h"
#include "fileio/utf16.h"

namespace kanji::encodings {

// utf16 is UTF-16 as a user names it, its byte order left to its mark: the
// preparer makes it utf16le or utf16be before any byte is decoded.
enum class encoding { utf8, shift_jis, euc_jp, iso_2022_jp, utf16le, utf16be, utf16 };

// The units of the ASCII bytes and of the half-width katakana 0xA1-0xDF.
const std::array<std::uint16_t, 128>& ascii_units();
const std::array<std::uint16_t, 63>& kana_units();

// The ISO-2022-JP character sets an escape sequence designates.
enum class iso_mode : unsigned char { ascii, roman, kana, jis0208, jis0212 };

// One step of decoding.
struct step {
    enum kind_t : unsigned char {
        unit,       // value is a unit
        unicode,    // value is a code point (UTF-8, UTF-16)
        invalid,    // bytes not valid in the encoding
        unholdable, // a character that Shift_JIS has no code for (JIS X 0212, above U+FFFF)
        more,       // the bytes are the start of a longer sequence: more are needed
        shift,      // an ISO-2022-JP escape sequence; value is the iso_mode
    };
    kind_t kind;
    unsigned char used; // bytes taken (0 with more)
    std::uint32_t value;
};

// Decodes the character at data[0], looking at no more than size bytes and
// never at more than four. mode matters for ISO-2022-JP only.
step decode_step(encoding e, iso_mode mode, const unsigned char* data, std::size_t size);

// Appends a code point as UTF-8: the way back, for the warnings that show a
// character and for the cards.
using kanji::fileio::append_utf8;

} // namespace kanji::encodings
