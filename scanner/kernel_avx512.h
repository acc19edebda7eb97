// The vector kernel's half of the scan: it passes over the stretches of a
// block in which no pair can change anything, so that the pairs of the few
// that can are taken one at a time. A pair can record a position only if its
// code is in the kanji region and still live (see lookup.h), and it matters
// otherwise only while an odd pair would be news.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kanjiscan {

// Bytes a stretch holds; the kernel passes over whole stretches only.
// A block in the cache passed 10% faster with 1 KiB than with 512 bytes,
// and slower again with 2 KiB.
inline constexpr std::size_t vector_stretch = 1024;
// Bytes of one vector: the fine pass's stretch.
inline constexpr std::size_t vector_step = 64;

// Whether this processor runs the vector kernel (AVX-512 BW, VBMI and VBMI2).
bool vector_kernel_available();

// Returns how many bytes from data on, a multiple of vector_stretch, hold
// no pair whose code has its bit set in the live flags (and, with marks, no
// odd pair): the first stretch that does, or the last whole stretch, ends
// the count. data starts a pair; live is the scanner's 512 bytes of live
// flags. Only call where vector_kernel_available().
std::size_t pass_misses_avx512(const std::uint8_t* live, const unsigned char* data, std::size_t size,
                               bool marks);
// The same a vector at a time (a multiple of vector_step): inside a stretch
// that may matter, so that only its vectors that do are taken pair by pair.
std::size_t pass_misses_avx512_fine(const std::uint8_t* live, const unsigned char* data, std::size_t size,
                                    bool marks);

} // namespace kanjiscan
