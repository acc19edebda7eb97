// UTF-8 and the UTF-16 of the Windows calls, each from the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kanji::fileio {

// The code point of the UTF-8 character at text[i] and its length, or a
// length of 0 where no character starts: a stray continuation byte, an
// overlong form, a character beyond U+10FFFF, or one cut short. An encoded
// surrogate counts as a character, so that a lone one comes back whole.
std::size_t utf8_character(std::string_view text, std::size_t i, char32_t& u);

// Appends the UTF-8 form of a code point; a surrogate takes three bytes.
void append_utf8(std::string& out, std::uint32_t u);

// UTF-16 of text that is UTF-8 where it is valid; each other byte becomes
// other_byte's unit for it, or U+FFFD without one. A surrogate encoded
// alone, which a Windows name may hold, comes back as itself.
std::u16string utf16_of(std::string_view text, char16_t (*other_byte)(unsigned char) = nullptr);

// UTF-8 of UTF-16; a surrogate without its partner as three bytes of its own.
std::string utf8_of(std::u16string_view text);

} // namespace kanji::fileio
