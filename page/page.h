// The page tool's pieces: reading the list file, reading the dictionary
// "kanji.hun" once, cleaning its lines with `nonewline`, and writing the page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kanji_table.h"

namespace kanjipage {

// A dictionary line holds at most this many bytes; longer ones are cut.
inline constexpr std::size_t line_max = 255;
// Record p is lines 3p-2 to 3p, so only this many lines can ever be used.
inline constexpr std::size_t dictionary_lines = 3 * kanji::kanji_count;

// `s`: the text of one dictionary line and its NUL terminator.
using line_buffer = std::array<unsigned char, line_max + 1>;

// Cleans `s` in place: replaces the nine lowercase Hungarian accented vowels
// up to the first CR; at a CR the text ends and the spaces before it go.
void nonewline(line_buffer& s);

// Reads a list file as formatted integer extraction does: whitespace skipped,
// a number is an optional sign and digits. The first number is the count N,
// the next N are positions in 1..1945; nothing after them is looked at.
class list_reader {
public:
    // Takes the next block; returns false once nothing more is needed.
    bool feed(const unsigned char* data, std::size_t size);
    // Ends the input. Returns an empty string or the reason the list is bad.
    std::string finish();

    std::vector<std::uint16_t> positions;

private:
    // Checks a complete number; returns false when the list is done or bad.
    bool take_number();
    // "the count" or "position K": what the next number would be, for messages.
    std::string what_is_read() const;

    bool in_number_ = false;
    bool negative_ = false;
    bool has_digits_ = false;
    bool overflow_ = false;
    long long value_ = 0;
    bool have_count_ = false;
    long long count_ = 0;
    bool done_ = false;
    std::string reason_;
};

// The whole list at once, as the tests and fuzzers use it.
std::string parse_list(std::string_view text, std::vector<std::uint16_t>& positions);
// The list file at path. Returns an empty string or "reason" of the failure.
std::string read_list(const std::string& path, std::vector<std::uint16_t>& positions);

// The first dictionary_lines lines of a dictionary, each cut to line_max bytes.
struct dictionary {
    std::vector<std::string> lines;
};

// Splits dictionary bytes into lines: a line ends at LF, a CR just before the
// LF belongs to the line end, any other CR is text, and 0x1A ends the data.
class dictionary_reader {
public:
    explicit dictionary_reader(dictionary& dict) : dict_(dict) {}
    // Takes the next block; returns false once nothing more is needed.
    bool feed(const unsigned char* data, std::size_t size);
    // Ends the input: an unterminated last line still counts as a line.
    void finish();

private:
    void end_line(bool at_lf);

    dictionary& dict_;
    std::string line_;       // the line so far, at most line_max + 1 bytes kept
    std::size_t length_ = 0; // the line's full length so far
    bool last_cr_ = false;
    bool done_ = false;
};

dictionary parse_dictionary(std::string_view bytes);
// Returns an empty string or the reason the file could not be read; on a
// failure the dictionary is left empty, so every text cell is empty.
std::string read_dictionary(const std::string& path, dictionary& dict);

// Line number n (from 1) of the dictionary, empty past its end.
std::string_view dictionary_line(const dictionary& dict, std::size_t n);

// Appends text with & < > " written as entities; every other byte unchanged.
void append_escaped(std::string& out, std::string_view text);

struct page_options {
    std::string title;
    std::optional<std::string> face;
};

// Receives the page piece by piece; returns an empty string or the reason
// writing failed, which stops the page.
using page_sink = std::function<std::string(std::string_view)>;

// Writes the head, one row a position and the tail.
std::string write_page(const page_options& options, const std::vector<std::uint16_t>& positions,
                       const dictionary& dict, const page_sink& out);

// The whole page as one string, for tests.
std::string page_text(const page_options& options, const std::vector<std::uint16_t>& positions,
                      const dictionary& dict);

} // namespace kanjipage
