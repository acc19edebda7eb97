// The conversions that no converter does, in one table (forms.cpp) with the
// characters beside their codes: printable ASCII and half-width katakana to
// their full-width forms, the kana that a voiced mark joins, and the
// characters whose Unicode form differs between the JIS and the Windows
// mappings of Shift_JIS. Every code here is a code page 932 double-byte
// character, lead byte * 256 + trail byte.
#pragma once

#include <array>
#include <cstdint>

namespace kanji::encodings {

// The Shift_JIS code of the full-width form of each printable ASCII
// character, 0x21-0x7E in order: U+FF01-U+FF5E.
extern const std::array<std::uint16_t, 94> full_width_ascii;

// The full-width form of each half-width katakana, 0xA1-0xDF in Shift_JIS
// (U+FF61-U+FF9F) in order; the voiced and semi-voiced marks (0xDE, 0xDF)
// give the spacing marks when no kana before them takes them.
extern const std::array<std::uint16_t, 63> full_width_kana;

// A kana that a voiced or semi-voiced mark joins, with the joined forms (0
// where JIS X 0208 holds none).
struct voiced_kana {
    std::uint16_t base;
    std::uint16_t voiced;
    std::uint16_t semi_voiced;
};
extern const std::array<voiced_kana, 43> voiced_kana_forms;

// A character of a UTF-8 text and the code it reaches, whichever of the two
// mappings its form comes from.
struct differing_form {
    std::uint32_t unicode;
    std::uint16_t code;
};
extern const std::array<differing_form, 21> differing_forms;

// A character of a UTF-8 or UTF-16 text that becomes a space: a space for
// the reader, whatever its width or its rule on breaking a line.
struct named_character {
    std::uint32_t unicode;
    const char* name;
};
extern const std::array<named_character, 14> other_spaces;
// The format characters that show nothing, dropped like the controls.
extern const std::array<named_character, 6> invisible_characters;

inline constexpr std::uint16_t ideographic_space = 0x8140; // U+3000, for a space and a tab
inline constexpr std::uint16_t voiced_mark = 0x814A;       // ゛
inline constexpr std::uint16_t semi_voiced_mark = 0x814B;  // ゜
inline constexpr std::uint16_t full_width_yen = 0x818F;    // ￥, JIS X 0201's 0x5C
inline constexpr std::uint16_t full_width_macron = 0x8150; // ￣, JIS X 0201's 0x7E (‾)

} // namespace kanji::encodings
