// The vector kernels' half of the scan: they pass over the stretches of a
// block in which no pair can change anything, so that the pairs of the few
// that can are taken one at a time. A pair can record a position only if its
// code is in the kanji region and still live (see lookup.h), and it matters
// otherwise only while an odd pair would be news.
//
// Each pass returns how many bytes from data on, a multiple of its stretch,
// it has passed: the first stretch that may matter, or the last whole
// stretch, ends the count. data starts a pair; live is the scanner's 512
// bytes of live flags; marks says whether an odd pair is news. The _fine
// form works a vector_step at a time, inside a stretch that may matter. Each
// is built for its instruction set alone (kanji_kernel_sources): only call
// it where kanji::cpu::chosen() reaches that level.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kanji::scan {

// Bytes a stretch holds. A block in the cache passed 10% faster with 1 KiB
// than with 512 bytes, and slower again with 2 KiB.
inline constexpr std::size_t vector_stretch = 1024;
// Bytes of the fine pass's stretch: one AVX-512 vector.
inline constexpr std::size_t vector_step = 64;

using pass_function = std::size_t (*)(const std::uint8_t* live, const unsigned char* data, std::size_t size,
                                      bool marks);

// The SSE2 and AVX2 passes take the plain kernel's lookup (scan.h) in place of
// the live flags: 64 KiB, indexed by a pair as a little-endian 16-bit load
// reads it, nonzero where the pair can change something.
//
// SSE2 tells only whether a stretch holds a pair of the kanji region at all
// (or an odd pair); it has no byte shuffle to pack them with. AVX2 packs the
// region's pairs and looks each up in the plain lookup: gathers of the live
// flags cost what eight loads cost, and took 1.2 times the plain kernel's
// time on real text.
std::size_t pass_misses_sse2(const std::uint8_t* plain, const unsigned char* data, std::size_t size,
                             bool marks);
std::size_t pass_misses_avx2(const std::uint8_t* plain, const unsigned char* data, std::size_t size,
                             bool marks);
// AVX-512 (BW, VBMI, VBMI2) packs them and looks them up in registers.
std::size_t pass_misses_avx512(const std::uint8_t* live, const unsigned char* data, std::size_t size,
                               bool marks);
std::size_t pass_misses_avx512_fine(const std::uint8_t* live, const unsigned char* data, std::size_t size,
                                    bool marks);

} // namespace kanji::scan
