// Which encoding a text is in, when the user does not say, and the names a
// user may give.
//
// The rule, in this order: a text that opens with the byte order mark EF BB
// BF is UTF-8; one that opens with FF FE is UTF-16LE, with FE FF UTF-16BE
// (both marks dropped). Else, where the text's first MiB holds a NUL byte and
// all its NULs are at odd offsets from the start it is UTF-16LE, all at even
// offsets UTF-16BE: UTF-16 gives every ASCII character (a line end included)
// a NUL beside it, which the other encodings hold only by accident. Where the
// NULs fall on both parities (a character U+xx00, such as U+4E00 or U+3000,
// puts its NUL on the other one), the line ends decide, as units at even
// offsets: LF or CR followed by a NUL is UTF-16LE, preceded by one UTF-16BE,
// where all are of one order. Else the decision falls on a stretch of at most
// one MiB from the first byte that is not plain ASCII (0x80-0xFF, or ESC),
// since the plain ASCII before it reads the same in the other four encodings:
// a 7-bit stretch that holds one of ISO-2022-JP's escape sequences ESC $ B,
// ESC $ @ or ESC ( J is ISO-2022-JP (such a stretch is valid UTF-8 too, so
// this comes first; a stray ESC is no such sequence); else a stretch that is
// valid UTF-8 is UTF-8; else one that is valid EUC-JP is EUC-JP; else the
// text is Shift_JIS (code page 932). A sequence cut by the stretch's end
// counts as valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "encodings/decode.h"

namespace kanji::encodings {

inline constexpr std::size_t detect_window = 1 << 20;

// Whether a byte opens the stretch that decides.
constexpr bool is_plain_ascii(unsigned char b)
{
    return b < 0x80 && b != 0x1B;
}

// What a text's opening says: wait for more of it, leave the decision to the
// stretch, or an encoding.
struct opening_verdict {
    enum kind_t : unsigned char { wait, stretch, decided } kind;
    encoding e = encoding::utf8;
    // Decided by a byte order mark, which only a text opens with.
    bool by_mark = false;
};

// The first two rules on the text's first bytes; whole says that they are
// the first MiB or the whole text. given_utf16: the user named UTF-16, whose
// byte order only a mark decides (little-endian without one).
opening_verdict detect_opening(std::string_view first, bool whole, bool given_utf16 = false);

// The last rules, on the stretch (at most detect_window bytes are looked at).
encoding detect(std::string_view stretch);

// Bytes that are no text in any encoding read here: a program, an image, an
// archive. A text decided from its bytes is judged on the bytes that decide
// it (its first MiB, then the stretch): in UTF-16 by its units, elsewhere a
// NUL, which no text but UTF-16 holds, refuses it at once; so does a share of
// more than one in bad_share of the bytes judged that are control
// characters (those a text may hold: backspace, tab, the line ends, form
// feed, SUB and ESC aside), or no character at all: read as Shift_JIS, the
// last encoding tried, bytes it cannot read; in UTF-16 a surrogate without
// its partner, U+FFFE, U+FFFF and the private use area. A text named or marked as an encoding is the user's
// word and is not judged.
// A few stray bytes in a short text are a text's flaws, left out with a
// warning: the share counts from bad_least bad bytes on.
inline constexpr std::uint64_t bad_share = 16;
inline constexpr std::uint64_t bad_least = 4;

struct text_fault {
    enum kind_t : unsigned char {
        nul,      // a NUL in a text that is no UTF-16
        controls, // control characters in the first MiB
        units,    // UTF-16 units that are controls or no character
        invalid,  // bytes that no encoding tried reads
    } kind;
    std::uint64_t first = 0; // the first bad byte, from 1
    std::uint64_t bad = 0;   // how many bytes were bad
    std::uint64_t of = 0;    // of how many judged
};

// The judgement on the opening (its first MiB, or the whole of a shorter
// text) once detect_opening has said v on it.
std::optional<text_fault> opening_fault(std::string_view opening, const opening_verdict& v);

// The judgement on the stretch that detect() read as e; at: the stretch's
// first byte in the text, from 0.
std::optional<text_fault> stretch_fault(std::string_view stretch, std::uint64_t at, encoding e);

// The encoding a name on the command line names, in any case; none for a
// name it does not know.
std::optional<encoding> encoding_named(std::string_view name);
// The name of an encoding in messages.
std::string_view name_of(encoding e);

} // namespace kanji::encodings
