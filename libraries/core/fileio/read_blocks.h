// Checked reads of a whole file, block by block, and what a path names:
// every open, read and close is checked, and a failure comes back as a
// reason text (strerror's wording) that the caller reports as
// "program: path: reason".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kanji::fileio {

// Receives one block of the file; returns false once it needs no more.
using block_sink = std::function<bool(const unsigned char* data, std::size_t size)>;

// What happens to the rest of the input once the sink needs no more.
enum class after_stop {
    // Left unread.
    close,
    // A regular file is left unread; anything else (a pipe, a terminal) is
    // read to its end and dropped, so that its writer is not cut off.
    drain_stream,
};

// Reads the file in large blocks, in binary mode, handing each to sink.
// Returns an empty string on success, else the reason of the failure.
std::string read_blocks(const std::string& path, const block_sink& sink, after_stop rest = after_stop::close);

// Reads the whole file into bytes (replacing what they held).
std::string read_whole(const std::string& path, std::string& bytes);

// Whether path names a regular file (after symlinks), and its size.
bool is_regular_file(const std::string& path, std::uint64_t& size);

// What a look at a file finds, to tell whether it was written between two
// looks: whether it is there, its size, and the time of its last change
// (to the nanosecond where the system keeps it so, on Windows in units of
// 100 ns).
struct file_stamp {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t changed = 0;
    bool operator==(const file_stamp&) const = default;
};
file_stamp stamp_of(const std::string& path);

// Whether path names anything at all, even what cannot be read.
bool path_exists(const std::string& path);

// Whether two paths name the same regular file (after symlinks and hard
// links).
bool same_regular_file(const std::string& a, const std::string& b);

// Hands the file at path, block by block, to a reader of an input format:
// any object whose feed(data, size) returns false once it needs no more.
template <class Reader> std::string read_into(const std::string& path, Reader& reader)
{
    return read_blocks(
        path, [&reader](const unsigned char* data, std::size_t size) { return reader.feed(data, size); });
}

// The same for bytes already in memory, as tests and fuzzers give them.
template <class Reader> void feed_bytes(Reader& reader, std::string_view bytes)
{
    reader.feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

} // namespace kanji::fileio
