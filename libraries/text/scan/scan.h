// The scan: the input is a sequence of byte pairs formed strictly from the
// start of the file (bytes 1-2, 3-4, ...), with no resynchronisation on
// character boundaries. Each pair's code, lead * 256 + trail, records the
// first table position holding that code whose `seen` flag is still clear.
// A CR LF pair is a line end; a lone last byte is dropped; 0x1A is an
// ordinary byte.
//
// The byte ranges of a double-byte character (jis_code.h) serve the scan
// only to notice a text whose pairs have left the characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cpu/kernel_level.h"
#include "scan/lookup.h"
#include "table/jis_code.h"
#include "table/kanji_table.h"

namespace kanji::scan {

// A pair that is neither CR LF nor a double-byte character: in a text made
// for the scanner it only appears once single bytes have shifted the pairs.
constexpr bool is_odd_pair(unsigned char b1, unsigned char b2)
{
    return !(b1 == 0x0D && b2 == 0x0A) &&
           !(kanji::table::is_lead_byte(b1) && kanji::table::is_trail_byte(b2));
}

using plain_lookup = std::array<std::uint8_t, 65536>;

struct scanner {
    // One flag per position: set once that position has been recorded.
    std::array<bool, kanji::table::kanji_count> seen{};
    // Which codes of the kanji region still have an unseen position: the
    // vector kernel looks its pairs up here, 512 bytes that stay in L1.
    live_flags live{};
    // The plain kernel's lookup, made on its first use: per pair, indexed as
    // a native 16-bit load reads the pair, nonzero where the pair can change
    // something (a code with an unseen position, or an odd pair while one
    // is news).
    std::unique_ptr<plain_lookup> plain;
    // Recorded positions in order of first appearance, and the offset of
    // the pair that recorded each.
    std::vector<std::uint16_t> recorded;
    std::vector<std::uint64_t> record_offsets;
    // The first byte of a pair whose second byte is in the next block.
    int carry = -1;
    // Bytes of the input taken before the current block.
    std::uint64_t offset = 0;
    // The first odd pair met while the list was not complete, as its first
    // byte counted from 1; 0 when there was none.
    std::uint64_t odd_byte = 0;

    // Once every position is recorded nothing later can change the list.
    bool complete() const { return recorded.size() == kanji::table::kanji_count; }
    // Whether an odd pair would be news: none met yet, the list not complete.
    bool marks() const { return odd_byte == 0 && !complete(); }
};

// Clears the flags and the record and prepares the lookup, for input whose
// first byte stands at offset start of the file (an even offset).
void scan_start(scanner& sc, std::uint64_t start = 0);

// A kernel: scans one block of the input; blocks may end in the middle of a
// pair. Every kernel gives the same state for the same bytes, however the
// input is cut into blocks.
using block_kernel = void (*)(scanner& sc, const unsigned char* data, std::size_t size);

// The kernel the programs run: the widest in scan_kernels() at or below
// kanji::cpu::chosen(), asked at each call, so that a cap set later holds.
void scan_block(scanner& sc, const unsigned char* data, std::size_t size);

// One pair at a time: the simplest kernel, which the others must agree with.
// It is in no table: no processor is given it.
void scan_block_scalar(scanner& sc, const unsigned char* data, std::size_t size);
// Eight pairs a step through a 64 KiB lookup: what a processor without
// vector kernels runs.
void scan_block_plain(scanner& sc, const unsigned char* data, std::size_t size);
// The vector kernels pass over stretches where nothing can happen at vector
// speed, and take the rest as below. SSE2: a stretch with no lead byte of
// the kanji region and no odd pair is passed; the rest goes through the
// plain kernel's steps. AVX2: the pairs of the kanji region are also packed
// and looked up in the plain kernel's lookup, so that a stretch whose kanji
// were all recorded is passed too. AVX-512: they are looked up in the live
// flags, held in registers, so that only a vector holding a live code is
// taken pair by pair. Only call those that scan_kernels() lists and the
// processor runs.
void scan_block_sse2(scanner& sc, const unsigned char* data, std::size_t size);
void scan_block_avx2(scanner& sc, const unsigned char* data, std::size_t size);
void scan_block_avx512(scanner& sc, const unsigned char* data, std::size_t size);

struct scan_kernel {
    kanji::cpu::level level;
    block_kernel run;
};

// The kernels this build holds, plain first and one per level, widest last.
std::span<const scan_kernel> scan_kernels();

// The kernel scan_block runs at level l: the widest built at or below it.
block_kernel kernel_for(kanji::cpu::level l);

// scan_block_scalar, then every kernel of scan_kernels() that this processor
// runs: what the tests, the fuzzer and the benchmark compare.
std::vector<scan_kernel> runnable_kernels();

// Takes the code of position p as met by a pair at offset, as the scan would:
// records the code's first unseen position, if any. The merge of chunks
// replays the records of each chunk with it.
void replay(scanner& sc, std::uint16_t p, std::uint64_t offset);

// The warning for a text whose pairs left the characters at odd_byte.
std::string odd_pair_warning(std::uint64_t odd_byte);

// How a large regular file is read: in chunks on every hardware thread, in
// one stream, or in chunks on one thread or two as the first ones' times
// say (scan_chunks_probed).
enum class strategy { chunks, stream, probe };

// The strategy for workers hardware threads. Whether two threads copying
// the file's pages at once cost each other time cannot be asked cheaply
// before they do: on a two-thread machine with AVX2 alone the chunks took
// 2.5 to 3 times cat's time and one stream 1.13 to 1.25 times, while with
// AVX-512 (two threads), and with more than two threads (eight, capped at
// AVX2), the chunks took a third to two thirds of one stream's time, and on
// two threads of those eight, capped at AVX2, 0.57 to 0.83 on real text. A
// thread that reads ahead while this one scans took 1.3 to 1.9 times one
// stream's time on one day and 0.62 to 0.91 on another, on the same
// machine, never less than the chunks. So the chunks where the kernel is
// AVX-512 or there are more than two threads; on two threads otherwise the
// probe, which asks by timing one thread's chunk and then two at once; one
// stream on one.
strategy read_strategy(int workers);

// Scans the file at path, stopping once the list is complete: a large
// regular file by read_strategy(), anything else in one stream. Returns an
// empty string or the reason of a failure.
std::string scan_file(const std::string& path, scanner& sc);
// The one-stream scan, for any input.
std::string scan_stream(const std::string& path, scanner& sc);

} // namespace kanji::scan
