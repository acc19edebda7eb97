// The vector kernel's half of the scan: it passes over the stretches of a
// block in which no pair can change anything, so that the plain kernel
// looks only at the few that can. A pair can record a position only if its
// lead byte is a table kanji's (0x88-0x98), and it matters otherwise only
// while the odd-pair marks stand.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kanjiscan {

// Bytes a stretch holds; the kernel passes over whole stretches only.
inline constexpr std::size_t vector_stretch = 256;

// Whether this processor runs the vector kernel (AVX-512 BW and VBMI2).
bool vector_kernel_available();

// Returns how many bytes from data on, a multiple of vector_stretch, hold
// no pair whose lookup in next is not 0 (and, with marks, no odd pair):
// the first stretch that does, or the last whole stretch, ends the count.
// data starts a pair. Only call where vector_kernel_available().
std::size_t pass_misses_avx512(const std::uint16_t* next, const unsigned char* data, std::size_t size,
                               bool marks);

} // namespace kanjiscan
