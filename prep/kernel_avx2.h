// The vector kernel of kanjiprep's UTF-8 conversion, where the processor has
// AVX2: the two kinds of run that make most of a Japanese text, eight
// three-byte characters (24 bytes) or sixteen printable ASCII bytes, each
// decoded side by side and looked up in the unit table a vector at a time
// (vpgatherdd). Whatever else comes, and a run whose units are not all
// codes, is left to the plain loop, which takes it character by character.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kanjiprep {

// The unit table's entries past its 65,536: a gather reads four bytes at
// each character's entry, so the last one is read with the entry after it.
inline constexpr std::size_t unit_table_padding = 2;

// Whether this processor runs the vector kernel.
bool vector_kernel_available();

// Converts whole runs of eight three-byte characters from data on, while
// each such run's characters are no overlong forms and all have codes;
// returns the bytes taken (a multiple of 24) and moves w past the pairs
// written. units is the unit table, with its padding.
std::size_t threes_avx2(const unsigned char* data, std::size_t size, const std::uint16_t* units, char*& w);
// The same for runs of sixteen printable ASCII bytes (0x20-0x7E).
std::size_t ascii_avx2(const unsigned char* data, std::size_t size, const std::uint16_t* units, char*& w);

} // namespace kanjiprep
