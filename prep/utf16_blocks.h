// The fast path of a UTF-16 text, 32 units at a time: a block whose units
// all have a pair of their own in the table (or are line ends) is converted
// with one lookup a unit and no branch between them; any other block (a
// surrogate, a control, a mark, a character the system has not been asked
// for yet) is left to the converter's loop.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kanjiprep {

// The bytes of a block, all read.
inline constexpr std::size_t utf16_block_size = 64;

// Converts whole blocks from data[0], a unit's first byte, to w, as
// utf8_blocks does (see utf8_blocks.h for pairs and after_cr), until a block
// it cannot convert whole or fewer than utf16_block_size bytes are left;
// returns the bytes taken, a multiple of utf16_block_size.
std::size_t utf16le_blocks(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                           bool& after_cr);
std::size_t utf16be_blocks(const unsigned char* data, std::size_t size, const std::uint16_t* pairs, char*& w,
                           bool& after_cr);

} // namespace kanjiprep
