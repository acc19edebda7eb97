// The scan: the input is a sequence of byte pairs formed strictly from the
// start of the file (bytes 1-2, 3-4, ...), with no resynchronisation on
// character boundaries. Each pair's code, lead * 256 + trail, records the
// first table position holding that code whose `seen` flag is still clear.
// A CR LF pair is a line end; a lone last byte is dropped; 0x1A is an
// ordinary byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kanji_table.h"

namespace kanjiscan {

struct scanner {
    // One flag per position: set once that position has been recorded.
    std::array<bool, kanji::kanji_count> seen{};
    // For every pair of bytes, the first position holding that code whose
    // flag is clear, or 0: one load instead of a search of the table.
    std::array<std::uint16_t, 65536> next{};
    // Recorded positions in order of first appearance.
    std::vector<std::uint16_t> recorded;
    // The first byte of a pair whose second byte is in the next block.
    int carry = -1;
};

// Clears the flags and the record and prepares the lookup.
void scan_start(scanner& sc);

// Scans one block of the input; blocks may end in the middle of a pair.
void scan_block(scanner& sc, const unsigned char* data, std::size_t size);
// The same, one pair at a time without the eight-pair step: the plain
// kernel that the fast one must agree with.
void scan_block_scalar(scanner& sc, const unsigned char* data, std::size_t size);

// The list file's bytes: the count, then one position a line, CR LF ends.
std::string list_text(const std::vector<std::uint16_t>& positions);

// Scans the file at path. Returns an empty string or the reason of a failure.
std::string scan_file(const std::string& path, scanner& sc);

} // namespace kanjiscan
