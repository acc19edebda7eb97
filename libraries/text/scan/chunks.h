// The scan of a large regular file in chunks at once. Pairs are formed from
// the file's first byte with no resynchronisation, so a file cut at even
// offsets gives chunks whose pairs are exactly the pairs of the whole. Each
// chunk is scanned from a fresh state, keeping the positions it recorded
// and where; then each later chunk's records are replayed, in order, into
// the state the chunks before it left. Only a code's first occurrences in a
// chunk (暦's first two) can record anything in the whole, so the replay
// gives byte for byte the list of the one-stream scan.
//
// A chunk whose own list is complete, or whose list together with the
// finished chunks before it is, ends the reading from there on: nothing
// later can change the list. The first odd pair of the whole file is the
// first chunk's own first odd pair that the merge meets before the list is
// complete.
//
// Threads take the chunks in file order as they come free, so that one
// that starts late or runs slow takes fewer. A chunk passes over the codes
// whose every position a finished chunk before it recorded: in the whole
// they are recorded before it, so it need not look them up, and a real
// text's common kanji are looked up in the first chunks only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scan/scan.h"

namespace kanji::scan {

// The bytes a chunk reads at a time: a whole scan took 5% less time with
// 256 KiB than with 128 KiB on a two-core machine, and no less with 512 KiB,
// which no longer stays in the cache beside the rest.
inline constexpr std::size_t chunk_block = 256 * 1024;

// Reads up to size bytes of the input at offset into data; got is 0 at its
// end. Returns an empty string or the reason of a failure. Called from
// several threads at once.
using range_reader =
    std::function<std::string(std::uint64_t offset, unsigned char* data, std::size_t size, std::size_t& got)>;

// The offsets where chunks of an input of size bytes begin and end: first
// 0, last size, every cut in between even.
std::vector<std::uint64_t> chunk_cuts(std::uint64_t size, int chunks);

// Scans the input as the chunks between the cuts on workers threads of
// their own (with one, in turn on the caller's thread), and merges them
// into sc (as scan_start leaves it plus what the input records). Returns an
// empty string or the reason of the first chunk that failed. Each chunk is
// read in blocks of at most block bytes, scanned by kernel (scan_block, or
// for the tests and the fuzzer one of the others).
std::string scan_chunks(scanner& sc, const std::vector<std::uint64_t>& cuts, const range_reader& read,
                        int workers, std::size_t block = chunk_block, block_kernel kernel = scan_block);

// As scan_chunks, for a machine where two threads copying the file's pages
// at once may cost each other more than the second thread gains: the first
// two chunks are scanned on the caller's thread alone, the second timed;
// then the first two threads' first chunks, at the same time; and only
// where those two scanned more bytes in their time than one alone do both
// go on: both_go_on says so, given the bytes a nanosecond of one and of
// two (the tests make it choose).
using pair_choice = std::function<bool(double alone, double both)>;
bool two_scan_more(double alone, double both);
std::string scan_chunks_probed(scanner& sc, const std::vector<std::uint64_t>& cuts, const range_reader& read,
                               int workers, const pair_choice& both_go_on = two_scan_more,
                               std::size_t block = chunk_block, block_kernel kernel = scan_block);

// Reads from the size bytes at data, for the tests and the fuzzer.
range_reader memory_reader(const unsigned char* data, std::size_t size);

// scan_chunks over bytes in memory, for the tests and the fuzzer.
void scan_chunks_in_memory(scanner& sc, const unsigned char* data, std::size_t size,
                           const std::vector<std::uint64_t>& cuts, int workers,
                           std::size_t block = chunk_block, block_kernel kernel = scan_block);

// How many threads help: one a processor the process may use, at most 64.
int useful_chunks();

// How many chunks a file of size bytes is cut into for workers threads:
// pieces of about 16 MiB, so that the threads share the work out however
// fast each runs, and at least one a thread.
int chunk_count(std::uint64_t size, int workers);

// Files smaller than this are scanned in one stream: below it, starting
// the threads costs more than the second core saves. With each chunk's
// state a few KiB, bench/kanji_scan_paths puts the two level at 4 to 6 MiB
// on a two-core machine; 8 MiB leaves room for noise.
inline constexpr std::uint64_t parallel_threshold = 8u << 20;

} // namespace kanji::scan
