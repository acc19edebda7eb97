// The kanji.hun dictionary's line rules, shared by the page tool, which
// reads it, and the dictionary builder, which writes one and reads the
// user's own: record p is lines 3p-2 to 3p; a line ends at LF, a CR just
// before the LF belongs to the line end, any other CR is text; a byte 0x1A
// ends the data; a line holds at most 255 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "table/kanji_table.h"

namespace kanji::hun {

// A dictionary line holds at most this many bytes; longer ones are cut.
inline constexpr std::size_t line_max = 255;
// Record p is lines 3p-2 to 3p, so only this many lines can ever be used.
inline constexpr std::size_t dictionary_lines = 3 * kanji::table::kanji_count;

// The number (from 1) of the first line of position p's record: its
// readings, then its kun readings, then its meanings.
constexpr std::size_t record_line(std::size_t position)
{
    return 3 * position - 2;
}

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

// The text of a line as its cell shows it: up to a NUL, which ends the text
// as the terminator of a line buffer does, and cut at the first CR, with the
// spaces before that CR removed; without a CR every byte stays.
std::string_view line_text(std::string_view line);

// Line number n (from 1) of the dictionary, empty past its end.
std::string_view dictionary_line(const dictionary& dict, std::size_t n);

// A file of a dictionary search that could not be read, and why; the
// search went on.
struct search_warning {
    std::string path;
    std::string reason;
};

// Reads the first kanji.hun of paths that is there (an empty path is
// none), in their order: the user's in the working directory, then the one
// beside the program, as the places give them. A file there that cannot be
// read is a warning, and the search goes on. Returns the path read, empty
// where none was.
std::string read_first_dictionary(const std::vector<std::string>& paths, dictionary& dict,
                                  std::vector<search_warning>& warnings);

// A line's text (line_text) in UTF-8, for the cards and the progress page:
// its 8-bit Hungarian read as Latin-2 (encodings/latin2.h), a tab made a
// space and the other control characters left out, since a tab or a line
// end would end a card's field or note; a byte that Windows-1250 leaves
// undefined shows as U+FFFD.
std::string line_utf8(std::string_view line);

} // namespace kanji::hun
