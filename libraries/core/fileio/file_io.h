// Checked, byte-exact file access shared by both programs: every open, read,
// write and close is checked, and failures come back as a reason text
// (strerror's wording) that the caller reports as "program: path: reason".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/aligned_block.h"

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

// The name of a path without its folder (on Windows also without a drive).
std::string_view file_name(std::string_view path);

// The path's folder part, without the separator that ends it; empty for a
// name alone.
std::string_view folder_of(std::string_view path);

// The path without its extension: from the last '.' of the file name, unless
// that dot opens the name (".profile" has none).
std::string_view without_extension(std::string_view path);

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

// An input opened for reads at any offset, which several threads may make at
// once (pread); for the chunks of a large regular file.
class input_file {
public:
    input_file() = default;
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;
    ~input_file();

    std::string open(const std::string& path);
    // A regular file whose size is known, which read_at can read in parts.
    bool regular() const { return regular_; }
    std::uint64_t size() const { return size_; }
    // Reads up to size bytes at offset; got is 0 at the end of the file.
    std::string read_at(std::uint64_t offset, unsigned char* data, std::size_t size, std::size_t& got) const;

    // Whether read_at may be called from several threads at once here.
    static constexpr bool reads_in_parallel =
#ifdef _WIN32
        false;
#else
        true;
#endif

private:
    int fd_ = -1;
    bool regular_ = false;
    std::uint64_t size_ = 0;
};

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

// Names and messages are held in UTF-8 on every system. On Windows they
// reach the system as UTF-16, through its wide calls, whatever its ANSI code
// page: the narrow ones would lose every character that page lacks.

// The program's arguments (the program's own name first), in UTF-8: on
// Windows from the wide command line, elsewhere as the system gave them.
std::vector<std::string> arguments(int argc, char** argv);

// The bytes that an argument, given back in UTF-8, had on the narrow command
// line (on Windows in the ANSI code page), for the outputs that carry an
// argument as it was given: the page's title and font name.
std::string argument_bytes(std::string_view utf8);

// The code point of the UTF-8 character at text[i] and its length, or a
// length of 0 where no character starts: a stray continuation byte, an
// overlong form, a character beyond U+10FFFF, or one cut short. An encoded
// surrogate counts as a character, so that a lone one comes back whole.
std::size_t utf8_character(std::string_view text, std::size_t i, char32_t& u);

// Appends the UTF-8 form of a code point; a surrogate takes three bytes.
void append_utf8(std::string& out, std::uint32_t u);

// UTF-16 of text that is UTF-8 where it is valid; each other byte becomes
// other_byte's unit for it, or U+FFFD without one. A surrogate encoded
// alone, which a Windows name may hold, comes back as itself.
std::u16string utf16_of(std::string_view text, char16_t (*other_byte)(unsigned char) = nullptr);

// UTF-8 of UTF-16; a surrogate without its partner as three bytes of its own.
std::string utf8_of(std::u16string_view text);

// Puts the standard streams into binary mode where the platform has a text mode.
void binary_stdio();

// Whether standard error is a terminal, or a Windows console, where a
// character shows as itself rather than as bytes for a program to read.
bool error_is_terminal();

// Writes bytes to standard output, as the usage texts need.
void print_stdout(std::string_view bytes);

// The one-line failure report: "program: path: reason" on standard error,
// the path as shown_name shows it.
void report(std::string_view program, std::string_view path, std::string_view reason);

// A file name as a message shows it. A name whose every character shows
// stays as it is (Japanese and Hungarian ones too); one holding a character
// that would act on the terminal instead (a control character: C0, DEL,
// C1), or a byte that is no character of the messages' codeset, is put in
// single quotes with those bytes as $'\ooo' pieces, the shell's own
// quoting, so that the line shows what the name holds and a shell reads it
// back as the same name: "a\033[31m" is 'a'$'\033''[31m'. Under a UTF-8
// codeset a byte outside a valid UTF-8 character is such a byte; under an
// 8-bit one (ISO 8859-2, a Windows code page, no locale at all) a name may
// still be UTF-8, whose characters show, and else its bytes from 0xA0 on
// are that codeset's letters.
std::string shown_name(std::string_view name);

// Flushes and closes standard output and standard error, checking both, as
// every other output is checked. Where a write to standard output failed,
// earlier or now, says so on standard error ("program: write error:
// reason") and returns 1; where standard error itself failed, returns 1
// silently; else returns status.
int close_standard_streams(std::string_view program, int status);

// Has the program's end, however main returns, call close_standard_streams
// and exit with status 1 where it failed. program: a name that lives as
// long as the process (a literal).
void check_streams_at_exit(const char* program);

} // namespace kanji::fileio
