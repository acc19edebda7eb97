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
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scan.h"

namespace kanjiscan {

// Reads up to size bytes of the input at offset into data; got is 0 at its
// end. Returns an empty string or the reason of a failure. Called from
// several threads at once.
using range_reader =
    std::function<std::string(std::uint64_t offset, unsigned char* data, std::size_t size, std::size_t& got)>;

// The offsets where chunks of an input of size bytes begin and end: first
// 0, last size, every cut in between even.
std::vector<std::uint64_t> chunk_cuts(std::uint64_t size, int chunks);

// Scans the input as the chunks between the cuts, each on a thread of its
// own when threads is set, and merges them into sc (as scan_start leaves
// it plus what the input records). Returns an empty string or the reason
// of the first chunk that failed.
// Each chunk is read in blocks of at most block bytes.
std::string scan_chunks(scanner& sc, const std::vector<std::uint64_t>& cuts, const range_reader& read,
                        bool threads, std::size_t block = 128 * 1024);

// The same over bytes in memory, for the tests and the fuzzer.
void scan_chunks_in_memory(scanner& sc, const unsigned char* data, std::size_t size,
                           const std::vector<std::uint64_t>& cuts, bool threads,
                           std::size_t block = 128 * 1024);

// How many chunks help on this machine: one a hardware thread.
int useful_chunks();

// Files smaller than this are scanned in one stream: below it, starting
// the threads and their lookup tables costs more than the second core
// saves: bench/kanji_scan_paths puts the two level at about 11 MiB here.
inline constexpr std::uint64_t parallel_threshold = 16u << 20;

} // namespace kanjiscan
