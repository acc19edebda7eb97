// The fast path of a UTF-8 text, 64 bytes at a time: a block whose
// characters are all ASCII or three bytes long, each with a pair of its own
// or a line end, is converted with one table lookup a character and no
// branch between them. Any other block is left to the converter's loop,
// which knows the rest (marks, controls, the characters the system has not
// been asked for yet, the invalid and the unholdable).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kanjiprep {

// The bytes of a block: its characters start in them.
inline constexpr std::size_t utf8_block_size = 64;
// A block is converted only where this many bytes from its start are
// there to read: the 64 and the two that its last character may take
// beyond them, rounded up to a whole vector.
inline constexpr std::size_t utf8_block_reach = 80;

// Converts blocks from data[0], a character's first byte, to w, until a
// block it cannot convert whole or fewer than utf8_block_reach bytes are
// left; returns the bytes taken, which end at a character's end. pairs
// holds for each character below U+10000 its two bytes as stored (CR LF for
// a CR or an LF), or 0 where the converter must see it. after_cr says, on
// the way in and out, whether the output ends with a CR's line end, which
// an LF completes.
std::size_t utf8_blocks(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                        bool& after_cr);

// The kernels it chooses from, for the tests: with SSE2 (or, without it,
// none: 0 bytes taken), and where the processor has AVX-512 BW, VBMI and
// VBMI2 with those.
std::size_t utf8_blocks_sse2(const unsigned char* data, std::size_t size, const std::uint16_t* pairs,
                             char*& w, bool& after_cr);
bool avx512_available();
std::size_t utf8_blocks_avx512(const unsigned char* data, std::size_t size, const std::uint16_t* pairs,
                               char*& w, bool& after_cr);

} // namespace kanjiprep
