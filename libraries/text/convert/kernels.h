// The kernels: each converts a text's common characters straight to the
// output, a table lookup a character, and stops before the first character
// it leaves to the converter, which takes that one character through
// decode_step. All are listed in one table (kernels.cpp) and chosen there,
// at run time: for each encoding a scalar kernel, and where the build and
// the processor have them, block kernels before it.
//
// A block kernel takes whole blocks of 64 bytes only: a block whose every
// character it can take (UTF-8: ASCII and three-byte characters; UTF-16:
// the first plane's units) is converted with no branch between its
// characters, and the first block it cannot take whole is left to the
// scalar kernel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "cpu/kernel_level.h"
#include "encodings/decode.h"

namespace kanji::convert {

// Converts from data[0], a character's first byte, to w and moves w past
// what it wrote; stops at the first character that it leaves to the
// converter or that the size cuts, and returns the bytes taken, which end at
// a character's end. pairs holds each character's pair (units.h): for UTF-8
// and UTF-16 by code point, 65536 of them, for the other encodings by byte,
// 256. after_cr says, on the way in and out, whether the output ends with a
// CR's line end, which an LF right after it completes.
using kernel = std::size_t (*)(const unsigned char* data, std::size_t size, const std::uint16_t* pairs,
                               char*& w, bool& after_cr);

struct kernel_row {
    const char* name;
    encodings::encoding e;
    kanji::cpu::level level; // plain: the scalar kernel
    kernel run;
    // The bytes of a block kernel's block (0 for a scalar kernel): after a
    // block it refused, it is tried again this many bytes on.
    std::size_t block;
};

// Every kernel this build holds, for every encoding (utf16le and utf16be,
// never utf16), lowest level first.
std::span<const kernel_row> kernel_table();

// What a converter runs: the widest block kernel at most at the level, if
// any, then the scalar kernel. No level: no kernel at all, every character
// through decode_step, the reference that the kernels must agree with.
struct kernel_choice {
    const kernel_row* block = nullptr;
    const kernel_row* scalar = nullptr;
};
kernel_choice choose_kernels(encodings::encoding e, std::optional<kanji::cpu::level> level);

// A UTF-8 block is converted only where this many bytes from its start are
// there to read: the 64 and the two that its last character may take
// beyond them, rounded up to a whole vector.
inline constexpr std::size_t utf8_block_size = 64;
inline constexpr std::size_t utf8_block_reach = 80;
// A UTF-16 block's 32 units, all read.
inline constexpr std::size_t utf16_block_size = 64;

// The scalar kernels (plain_kernels.cpp). ascii_plain takes ASCII alone,
// for EUC-JP, and for ISO-2022-JP while it is in ASCII.
std::size_t utf8_plain(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
std::size_t utf16le_plain(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
std::size_t utf16be_plain(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
std::size_t shift_jis_plain(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
std::size_t ascii_plain(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);

// The block kernels, each in a file of its own built with its level's
// instructions where the build holds that level.
std::size_t utf8_blocks_sse2(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
std::size_t utf8_blocks_avx2(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
std::size_t utf8_blocks_avx512(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
std::size_t utf16le_blocks_sse2(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
std::size_t utf16be_blocks_sse2(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
std::size_t utf16le_blocks_avx2(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);
std::size_t utf16be_blocks_avx2(const unsigned char*, std::size_t, const std::uint16_t*, char*&, bool&);

} // namespace kanji::convert
