// Outputs replaced whole or not at all, every write, sync and close checked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <cstdint>

#include "fileio/aligned_block.h"

namespace kanji::fileio {

class input_file;

// An output file written through a buffer. Nothing is created or truncated
// until open() is called, so callers read and check all input first.
//
// A regular file, or one that does not exist yet, is replaced whole or not
// at all: the bytes go to a new file beside it (the old file's permission
// bits, or 0666 less the umask), which close() syncs to disk and renames
// over it; on any failure the new file is removed and the old one stays.
// For a symlink its target is replaced. Anything else (a device, a FIFO,
// /dev/stdout), or a file in a folder that takes no new file, is written in
// place.
class output_file {
public:
    output_file() = default;
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file();

    // Each returns an empty string on success, else the reason. Without
    // in_place, a regular file in a folder that takes no new file is not
    // written in place but refused: an output streamed from an input at the
    // same path must not truncate it.
    std::string open(const std::string& path, bool in_place = true);
    std::string write(std::string_view bytes);
    // Appends size bytes of in's file from offset, as they lie there: on
    // Linux the system copies them from file to file (copy_file_range),
    // without a page of this process to fill; elsewhere, or where the
    // system cannot (another file system, a pipe), they come through the
    // buffer. A file shorter than offset + size is a failure.
    std::string copy_from(const input_file& in, std::uint64_t offset, std::uint64_t size);
    // Writes out the buffer and syncs a replacement to disk, leaving it
    // open: a caller that replaces several files checks this on each before
    // any of them takes its name.
    std::string sync();
    // Flushes and closes; a replacement then takes the output's name, or
    // with take_name false waits for take_name(): a caller that replaces
    // several files closes each, each a step that may fail, before any of
    // them takes its name.
    std::string close(bool take_name = true);
    std::string take_name();

private:
    std::string open_in_place(const std::string& path);
    std::string write_through(std::string_view bytes);
    std::string flush();

    int fd_ = -1;
    aligned_block buffer_; // made on the first write
    std::size_t used_ = 0;
    std::string target_; // the file the output replaces
    std::string temp_;   // the new file beside it until it is renamed, or empty
    std::string failed_; // the reason of a failed write or close, which every later step returns
};

// Removes the file at path, an output that a run no longer makes; a path
// where nothing is counts as removed. Sets removed where a file was; an
// empty string, or the reason of the failure.
std::string remove_file(const std::string& path, bool& removed);

// Writes bytes as the output at path, replacing it whole, checking the close.
std::string write_file(const std::string& path, std::string_view bytes);

} // namespace kanji::fileio
