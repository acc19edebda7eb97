// Which encoding a text is in, when the user does not say, and the names a
// user may give.
//
// The rule: a text that opens with a UTF-8 byte order mark is UTF-8. Else the
// decision falls on a stretch of at most one MiB from the first byte that is
// not plain ASCII (0x80-0xFF, or ESC), since the plain ASCII before it reads
// the same in all four encodings: a 7-bit stretch that holds one of
// ISO-2022-JP's escape sequences ESC $ B, ESC $ @ or ESC ( J is ISO-2022-JP
// (such a stretch is valid UTF-8 too, so this comes first; a stray ESC is no
// such sequence); else a stretch that is valid UTF-8 is UTF-8; else one that
// is valid EUC-JP is EUC-JP; else the text is Shift_JIS (code page 932). A
// sequence cut by the stretch's end counts as valid.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "decode.h"

namespace kanjiprep {

inline constexpr std::size_t detect_window = 1 << 20;

// Whether a byte opens the stretch that decides.
constexpr bool is_plain_ascii(unsigned char b)
{
    return b < 0x80 && b != 0x1B;
}

// Decides on the stretch (at most detect_window bytes are looked at);
// at_start says whether it opens the text.
encoding detect(std::string_view stretch, bool at_start);

// The encoding a name on the command line names, in any case; none for a
// name it does not know.
std::optional<encoding> encoding_named(std::string_view name);
// The name of an encoding in messages.
std::string_view name_of(encoding e);
// The names encoding_named knows, for the message that refuses another.
inline constexpr std::string_view known_names =
    "UTF-8, SHIFT_JIS (or CP932, SJIS), EUC-JP (or EUCJP), ISO-2022-JP";

} // namespace kanjiprep
