// The scan of a large regular file on two threads, one reading ahead into a
// ring of blocks while the caller's thread scans them in order. Only one
// thread copies the file's pages, so the copy costs what a plain read costs
// even where two threads copying at once cost each other time; the scan's
// time is hidden behind the copy's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "chunks.h"
#include "scan.h"

namespace kanjiscan {

// Scans the first size bytes of the input through read into sc (which it
// starts), blocks of at most block bytes, stopping once the list is
// complete. The first, short block is read and scanned before the reader
// starts: a list complete in the first bytes starts no thread. Returns an
// empty string or the reason of a failed read. With no thread to be had,
// the caller's thread reads too.
std::string scan_read_ahead(scanner& sc, const range_reader& read, std::uint64_t size,
                            std::size_t block = chunk_block, block_kernel kernel = scan_block);

} // namespace kanjiscan
