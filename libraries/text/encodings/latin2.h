// The dictionary's 8-bit Hungarian text in Unicode: ISO 8859-2, with the
// bytes 0x80-0x9F, control characters there, read as Windows-1250, so that
// a dictionary saved by a Windows editor keeps its quotes and dashes.
#pragma once

#include <array>
#include <cstdint>

namespace kanji::encodings {

// The code point of each byte 0x80-0xFF, in order; U+FFFD where
// Windows-1250 defines none. Bytes below 0x80 are ASCII.
extern const std::array<std::uint16_t, 128> latin2_upper;

inline std::uint32_t latin2_unicode(unsigned char b)
{
    return b < 0x80 ? b : latin2_upper[b - 0x80u];
}

} // namespace kanji::encodings
